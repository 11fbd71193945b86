/*
 * Builds the Web AutoFiller page and answers its three buttons through OptionsHost, reporting each
 * outcome through the Reporter. The activation box changes only the page's field: Apply registers
 * at once, and takeOverOptions registers again from the field after OK. Reconnect restarts the
 * server and announces it after a delay.
 */
#include "settings/gui/COptionsWebAutoFiller.h"

#include "controls/ControlId.h"
#include "repository/Reporter.h"
#include "settings/Translation.h"
#include "settings/gui/OptionsHost.h"
#include "settings/gui/PageControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrova::gui {

COptionsWebAutoFiller::COptionsWebAutoFiller(OptionsHost& host, Reporter& reporter, QWidget* parent)
    : CTreePropPage(TemplateId, QStringLiteral("Web AutoFiller"), Icon, parent), host_(host), reporter_(reporter)
{
    setObjectName(QStringLiteral("webAutoFillerPage"));
    auto* activation = new QGroupBox(QStringLiteral("Activation"), this);
    activate_ = numberedCheckBox(QStringLiteral("Activate Web AutoFiller for Internet Explorer"), 1061,
                                 QStringLiteral("activateFiller"), activation);
    apply_ = numberedButton(QStringLiteral("Apply"), 1023, QStringLiteral("applyFiller"), activation);
    auto* test = numberedButton(QStringLiteral("Test"), 1022, QStringLiteral("testFiller"), activation);
    auto* activationButtons = new QHBoxLayout;
    activationButtons->addStretch(1);
    activationButtons->addWidget(apply_);
    activationButtons->addWidget(test);
    auto* activationLayout = new QVBoxLayout(activation);
    activationLayout->addWidget(activate_);
    activationLayout->addLayout(activationButtons);

    auto* reset = new QGroupBox(QStringLiteral("Connection Reset"), this);
    reconnect_ = numberedButton(QStringLiteral("Reconnect"), 1024, QStringLiteral("reconnect"), reset);
    auto* resetLayout = new QHBoxLayout(reset);
    resetLayout->addWidget(pageText(QStringLiteral("Restart Connection to Web Autofiller"), reset), 1);
    resetLayout->addWidget(reconnect_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(activation);
    layout->addWidget(reset);
    layout->addStretch(1);

    // A click on the box makes Apply available; fillControls and onApply grey it again, so it
    // stays on from a box click until the change is applied or the page is refilled.
    connect(activate_, &QCheckBox::clicked, apply_, [this] { apply_->setEnabled(true); });
    connect(apply_, &QPushButton::clicked, this, &COptionsWebAutoFiller::onApply);
    connect(test, &QPushButton::clicked, this, &COptionsWebAutoFiller::onTest);
    connect(reconnect_, &QPushButton::clicked, this, &COptionsWebAutoFiller::onReconnect);
}

void COptionsWebAutoFiller::fillControls()
{
    activate_->setChecked(ActivateIEFiller);
    // Reconnect follows the box and is offered only while the filler is active.
    reconnect_->setEnabled(ActivateIEFiller);
    apply_->setEnabled(false);
}

void COptionsWebAutoFiller::readControls()
{
    ActivateIEFiller = activate_->isChecked();
}

void COptionsWebAutoFiller::onApply()
{
    const bool activate = activate_->isChecked();
    const bool registered = host_.registerFormFiller(activate);
    // The buttons follow the box whether or not registering succeeded; a failure is only reported.
    reconnect_->setEnabled(activate);
    apply_->setEnabled(false);
    if (registered)
        tell("You must restart Internet Explorer before the new setting will take effect.", false);
    else
        tell(HostMissing, true);
}

void COptionsWebAutoFiller::onTest()
{
    // An empty folder means the browser was not found, and the window is then not minimised.
    if (ieFolder.empty()) {
        tell("Cannot find iexplore.exe", true);
        return;
    }
    if (!host_.openFormFillerTestPage(ieFolder, TestPageAddress))
        tell("Error opening iexplore.exe", true);
    // This runs even when the browser failed to start, after that error was reported.
    host_.minimiseMainWindow();
}

// The new server needs a moment before the form filler can reach it; the window stays responsive
// meanwhile.
void COptionsWebAutoFiller::onReconnect()
{
    host_.restartFormFillerServer();
    reconnect_->setEnabled(false);
    // The page is the timer's context, so the message is dropped if the page is destroyed first.
    // Reconnect stays grey until fillControls runs again.
    QTimer::singleShot(ReconnectDelayMilliseconds, this, [this] { tell("Connection has been restarted.", false); });
}

void COptionsWebAutoFiller::tell(const char* english, bool error)
{
    // Both the message and the caption go through translate; `error` picks the error icon,
    // otherwise the information icon is used.
    reporter_.report({translate(english), translate("Kestrova Dozi"),
                      error ? MessageIcon::Error : MessageIcon::Information});
}

}  // namespace kestrova::gui
