/*
 * Puts the program's icon in the system tray and keeps the program usable when no tray is found.
 * create() records the owner, icon and first balloon and tries addTrayIcon(); when that fails, the
 * retry timer calls trayRetryStep() every second until the icon is added, the retries run out, or
 * remove() is called. The icon number kept in iconId_ is applied whenever a tray icon exists, so
 * setIcon() and animation frames set before a tray appears show once it does. Balloons go to the
 * tray when it can show messages, and otherwise to the balloon handler. Menu actions and double
 * clicks both end in menuCommand().
 */
#include "controls/CSystemTray.h"

#include "controls/ControlId.h"
#include "controls/Resources.h"

#include <QMenu>
#include <QWidget>

namespace kestrova::gui {
namespace {

// Error maps to Qt's Critical; None falls through to NoIcon.
QSystemTrayIcon::MessageIcon messageIcon(CSystemTray::BalloonIcon icon)
{
    switch (icon) {
    case CSystemTray::BalloonIcon::Information: return QSystemTrayIcon::Information;
    case CSystemTray::BalloonIcon::Warning: return QSystemTrayIcon::Warning;
    case CSystemTray::BalloonIcon::Error: return QSystemTrayIcon::Critical;
    case CSystemTray::BalloonIcon::None: break;
    }
    return QSystemTrayIcon::NoIcon;
}

// The first `count` characters of `text`, never cutting a character in two.
QString firstCharacters(const QString& text, int count)
{
    // Counts are UTF-16 units. For count 3 and "ab" followed by an emoji, left(3) ends on the
    // emoji's high surrogate, so it is dropped and "ab" is returned (one unit short).
    if (text.size() <= count)
        return text;
    QString head = text.left(count);
    if (!head.isEmpty() && head.back().isHighSurrogate())
        head.chop(1);
    return head;
}

}  // namespace

CSystemTray::CSystemTray(QObject* parent)
    : QObject(parent), trayAvailability_([] { return QSystemTrayIcon::isSystemTrayAvailable(); })
{
    // Only the retry timer gets a fixed interval; animate() gives the animation timer its interval
    // when it starts it.
    retryTimer_.setInterval(RetryIntervalMilliseconds);
    connect(&retryTimer_, &QTimer::timeout, this, &CSystemTray::trayRetryStep);
    connect(&animationTimer_, &QTimer::timeout, this, &CSystemTray::animationStep);
}

CSystemTray::~CSystemTray()
{
    // Stops both timers and releases the icon before the members go.
    remove();
}

void CSystemTray::setTrayAvailability(std::function<bool()> available)
{
    trayAvailability_ = std::move(available);
}

void CSystemTray::setBalloonHandler(std::function<void(const Balloon&)> handler)
{
    balloonHandler_ = std::move(handler);
}

bool CSystemTray::trayAvailable() const
{
    // An empty function counts as "no tray".
    return trayAvailability_ && trayAvailability_();
}

bool CSystemTray::create(QWidget* owner, const QString& balloonText, int iconId)
{
    if (!owner)
        return false;
    owner_ = owner;
    iconId_ = iconId;
    created_ = true;
    // Clearing removed_ lets create() run again after remove().
    removed_ = false;
    pendingBalloon_ = balloonText;
    if (!addTrayIcon()) {
        // No tray now: run without one, and add the icon if a tray comes within the retries.
        retriesLeft_ = RetryCount;
        retryTimer_.start();
    }
    // The first balloon is shown whether or not a tray was found; without one it reaches the
    // balloon handler.
    if (!pendingBalloon_.isEmpty()) {
        showBalloon(pendingBalloon_, QString::fromLatin1(TooltipText), BalloonIcon::Information,
                    CreateBalloonMilliseconds / 1000);
        pendingBalloon_.clear();
    }
    return true;
}

bool CSystemTray::addTrayIcon()
{
    // Called again by each retry, so an icon that already exists is kept.
    if (trayIcon_)
        return true;
    if (!trayAvailable())
        return false;
    trayIcon_ = std::make_unique<QSystemTrayIcon>();
    trayIcon_->setToolTip(firstCharacters(QString::fromLatin1(TooltipText), MaxTooltipLength));
    trayIcon_->setIcon(icon(iconId_));
    // The same lazily built menu that callers without a tray use.
    trayIcon_->setContextMenu(taskbarMenu());
    connect(trayIcon_.get(), &QSystemTrayIcon::activated, this, &CSystemTray::handleActivation);
    trayIcon_->show();
    return true;
}

void CSystemTray::trayRetryStep()
{
    // A direct call while not waiting for a tray does nothing.
    if (!retryTimer_.isActive())
        return;
    // With RetryCount 60 the counter reaches 0 on the 60th tick and -1 on the 61st, so 60 attempts
    // are made.
    if (removed_ || --retriesLeft_ < 0) {
        retryTimer_.stop();
        return;
    }
    if (addTrayIcon()) {
        retryTimer_.stop();
        // A window sent away while there was no tray is minimised; it stays so.
        emit trayAdded();
    }
}

bool CSystemTray::setIcon(int iconId)
{
    // Kept even without a tray, for addTrayIcon() to use later.
    iconId_ = iconId;
    showIcon(iconId);
    return true;
}

void CSystemTray::showIcon(int iconId)
{
    if (trayIcon_)
        trayIcon_->setIcon(icon(iconId));
}

bool CSystemTray::showBalloon(const QString& text, const QString& title, BalloonIcon icon, int timeoutSeconds)
{
    Balloon balloon{firstCharacters(text, MaxBalloonTextLength), firstCharacters(title, MaxBalloonTitleLength),
                    icon, timeoutSeconds};
    // Recorded even when the balloon goes nowhere.
    lastBalloon_ = balloon;
    if (trayIcon_ && QSystemTrayIcon::supportsMessages()) {
        trayIcon_->showMessage(balloon.title, balloon.text, messageIcon(icon), timeoutSeconds * 1000);
        return true;
    }
    if (balloonHandler_) {
        balloonHandler_(balloon);
        return true;
    }
    return false;
}

bool CSystemTray::remove()
{
    retryTimer_.stop();
    animationTimer_.stop();
    if (trayIcon_) {
        trayIcon_->hide();
        trayIcon_.reset();
    }
    // created_ and the menu stay as they are.
    removed_ = true;
    return true;
}

void CSystemTray::setIconList(int firstIconId, int lastIconId)
{
    animationIcons_.clear();
    // A range with first greater than last leaves the list empty, so animate() refuses.
    for (int id = firstIconId; id <= lastIconId; ++id)
        animationIcons_.append(id);
}

bool CSystemTray::animate(int intervalMs, int durationSeconds)
{
    if (animationIcons_.isEmpty() || intervalMs <= 0)
        return false;
    // A restart during an animation keeps the icon from before the first one.
    if (!animationTimer_.isActive())
        iconBeforeAnimation_ = iconId_;
    animationIndex_ = 0;
    animationTicks_ = 0;
    // For 1000 ms over 5 s the total is 5: ticks 1 to 4 show frames 0 to 3 and tick 5 restores the
    // icon. A duration shorter than one interval gives 1, so the first tick restores at once.
    animationTicksTotal_ = qMax(1, durationSeconds * 1000 / intervalMs);
    animationTimer_.start(intervalMs);
    return true;
}

void CSystemTray::animationStep()
{
    if (animationIcons_.isEmpty())
        return;
    if (++animationTicks_ >= animationTicksTotal_) {
        animationTimer_.stop();
        setIcon(idleIconId_ != 0 ? idleIconId_ : iconBeforeAnimation_);
        return;
    }
    // The animation frames pass over the icon without replacing the icon to come back to.
    const int frame = animationIcons_.at(animationIndex_);
    // Wraps around: with three icons the index runs 0, 1, 2, 0.
    animationIndex_ = (animationIndex_ + 1) % animationIcons_.size();
    // iconId_ follows the frame, so a tray added mid-animation shows the current frame.
    iconId_ = frame;
    showIcon(frame);
}

void CSystemTray::minimiseToTray(QWidget* window)
{
    if (!window)
        return;
    // Set even when the window is only minimised.
    windowInTray_ = true;
    // The window is hidden only when an icon exists to bring it back from.
    if (trayIcon_ && trayAvailable())
        window->hide();
    else
        window->showMinimized();
}

void CSystemTray::maximiseFromTray(QWidget* window)
{
    if (!window)
        return;
    windowInTray_ = false;
    window->showNormal();
    window->raise();
    window->activateWindow();
}

QMenu* CSystemTray::taskbarMenu()
{
    // Built once; later calls return the same menu.
    if (menu_)
        return menu_.get();
    menu_ = std::make_unique<QMenu>();
    const auto addCommand = [this](const char* text, int command, const char* role) {
        QAction* action = menu_->addAction(QString::fromLatin1(text));
        setControlId(action, command, QString::fromLatin1(role));
        connect(action, &QAction::triggered, this, [this, command] { emit menuCommand(command); });
        return action;
    };
    // "Show" is the default action, the same command a double click sends.
    menu_->setDefaultAction(addCommand("Show", ShowCommand, "trayShow"));
    addCommand("About", AboutCommand, "trayAbout");
    menu_->addSeparator();
    addCommand("Exit", ExitCommand, "trayExit");
    return menu_.get();
}

void CSystemTray::handleActivation(QSystemTrayIcon::ActivationReason reason)
{
    // Other activation reasons are ignored.
    if (reason == QSystemTrayIcon::DoubleClick)
        emit menuCommand(ShowCommand);
}

}  // namespace kestrova::gui
