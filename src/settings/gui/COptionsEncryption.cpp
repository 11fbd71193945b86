#include "settings/gui/COptionsEncryption.h"

#include "controls/ControlId.h"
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

    // The key size stands under each cipher's name, in line with it.
    const auto keySize = [group](const char* text) {
        QLabel* label = pageText(QString::fromLatin1(text), group);
        label->setIndent(24);
        return label;
    };
    auto* column = new QVBoxLayout(group);
    column->addWidget(tripleDes_);
    column->addWidget(keySize("128-bit keys"));
    column->addWidget(aes_);
    column->addWidget(keySize("256-bit keys"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    layout->addStretch(1);
}

void COptionsEncryption::fillControls()
{
    (type == 0 ? tripleDes_ : aes_)->setChecked(true);
}

void COptionsEncryption::readControls()
{
    type = tripleDes_->isChecked() ? 0 : 1;
}

}  // namespace kestrova::gui
