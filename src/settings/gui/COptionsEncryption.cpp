/*
 * Builds the Encryption page: three exclusive radio buttons, each followed by an indented key-size
 * label. It maps the stored cipher number in type to a checked button and back. fillControls
 * checks the button matching type, and readControls stores the cipher of the checked button. AES
 * is the fallback in both directions, so a type such as 7 is shown as AES and written back as
 * AES's number.
 */
#include "settings/gui/COptionsEncryption.h"

#include "controls/ControlId.h"
#include "repository/Cipher.h"
#include "settings/gui/PageControls.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kestrova::gui {

COptionsEncryption::COptionsEncryption(QWidget* parent)
    : CTreePropPage(TemplateId, QStringLiteral("Encryption"), Icon, parent)
{
    setObjectName(QStringLiteral("encryptionPage"));
    // The radios share their group box as parent, so they form one exclusive group.
    auto* group = new QGroupBox(QStringLiteral("Encryption Algorithm"), this);
    tripleDes_ = new QRadioButton(QStringLiteral("TripleDES (DES-EDE2 and HMAC/SHA-1)"), group);
    setControlId(tripleDes_, 1017, QStringLiteral("tripleDes"));
    aes_ = new QRadioButton(QStringLiteral("AES"), group);
    setControlId(aes_, 1018, QStringLiteral("aes"));
    xchacha_ = new QRadioButton(QStringLiteral("XChaCha20-Poly1305 with Argon2id (recommended)"), group);
    setControlId(xchacha_, 1019, QStringLiteral("xchacha"));

    // The key size stands under each cipher's name, in line with it.
    const auto keySize = [group](const char* text) {
        // The label is parented to the group box, like the radios, so it stays inside the framed
        // group.
        QLabel* label = pageText(QString::fromLatin1(text), group);
        label->setIndent(24);
        return label;
    };
    auto* column = new QVBoxLayout(group);
    column->addWidget(tripleDes_);
    column->addWidget(keySize("128-bit keys"));
    column->addWidget(aes_);
    column->addWidget(keySize("256-bit keys"));
    column->addWidget(xchacha_);
    column->addWidget(keySize("256-bit keys, a slow passphrase hash and an integrity check"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    layout->addStretch(1);
}

void COptionsEncryption::fillControls()
{
    // An unknown type shows as AES, as it always has.
    QRadioButton* shown = type == storedNumber(Cipher::TripleDes) ? tripleDes_
                          : type == storedNumber(Cipher::XChaCha) ? xchacha_
                                                                  : aes_;
    // Checking one radio clears the other two through their shared group box, so no explicit
    // unchecking is needed.
    shown->setChecked(true);
}

void COptionsEncryption::readControls()
{
    // If no radio is checked, the chain falls through to AES, the same default that fillControls
    // shows.
    const Cipher chosen = tripleDes_->isChecked() ? Cipher::TripleDes
                          : xchacha_->isChecked() ? Cipher::XChaCha
                                                  : Cipher::Aes;
    type = storedNumber(chosen);
}

}  // namespace kestrova::gui
