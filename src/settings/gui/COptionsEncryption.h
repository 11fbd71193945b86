#pragma once

#include "controls/CTreePropSheet.h"

#include <cstdint>

class QRadioButton;

namespace kestrova::gui {

// The "Encryption" page (219): the cipher of repositories created or saved from now on,
// TripleDES (1017, type 0), AES (1018, type 1) or the recommended XChaCha20-Poly1305 with Argon2id
// (1019, type 2).
class COptionsEncryption : public CTreePropPage {
    Q_OBJECT

public:
    static constexpr int TemplateId = 219;
    static constexpr int Icon = 10;

    explicit COptionsEncryption(QWidget* parent = nullptr);

    std::int32_t type = 0;

protected:
    void fillControls() override;
    void readControls() override;

private:
    QRadioButton* tripleDes_ = nullptr;
    QRadioButton* aes_ = nullptr;
    QRadioButton* xchacha_ = nullptr;
};

}  // namespace kestrova::gui
