#pragma once

#include "controls/CTreePropSheet.h"

#include <string>

class QCheckBox;
class QPushButton;

namespace kestrova {
class Reporter;
}

namespace kestrova::gui {

class OptionsHost;

// The "Web AutoFiller" page (218): whether the browser form filler is registered (1061), with
// "Apply" (1023) to register it now and "Test" (1022) to open the test page in the form filler's
// browser; "Reconnect" (1024) restarts the server the form filler talks to.
class COptionsWebAutoFiller : public CTreePropPage {
    Q_OBJECT

public:
    static constexpr int TemplateId = 218;
    static constexpr int Icon = 32;
    static constexpr const char* TestPageAddress = "https://www.tolvanesoft.example/kestrova/autofiller-test/";
    // "Reconnect" gives the new server this long before it says the connection is back.
    static constexpr int ReconnectDelayMilliseconds = 1000;
    static constexpr const char* HostMissing =
        "Cannot find kestrova-dozi, the form filler's host program: the setting cannot take effect.";

    COptionsWebAutoFiller(OptionsHost& host, Reporter& reporter, QWidget* parent = nullptr);

    bool ActivateIEFiller = false;
    std::string ieFolder;  // the form filler's browser; empty when it was not found

protected:
    void fillControls() override;
    void readControls() override;

private:
    void onApply();
    void onTest();
    void onReconnect();
    void tell(const char* english, bool error);

    OptionsHost& host_;
    Reporter& reporter_;
    QCheckBox* activate_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* reconnect_ = nullptr;
};

}  // namespace kestrova::gui
