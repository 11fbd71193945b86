#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QWidget;

namespace kestrova::gui {

// The program's icon in the system tray: locked or unlocked icon, tooltip "Kestrova", balloons,
// the tray menu ("Show", "About", "Exit"), a short animation, and taking the main window into the
// tray and back.
//
// Without a system tray (no tray on the desktop, the offscreen platform) the program runs all the
// same: minimising to the tray becomes an ordinary minimise, balloons go to the balloon handler
// (the window shows them in its status line), and the menu commands stay reachable through
// taskbarMenu(). When a tray shows up within a minute of create(), the icon is added then.
class CSystemTray : public QObject {
    Q_OBJECT

public:
    // Icon kinds of a balloon.
    enum class BalloonIcon { None = 0, Information = 1, Warning = 2, Error = 3 };

    struct Balloon {
        QString text;
        QString title;
        BalloonIcon icon = BalloonIcon::Information;
        int timeoutSeconds = 0;
    };

    // Commands of the tray menu (menu 135), delivered by menuCommand().
    static constexpr int ShowCommand = 32787;
    static constexpr int AboutCommand = 32786;
    static constexpr int ExitCommand = 32788;

    static constexpr const char* TooltipText = "Kestrova";
    static constexpr int MaxTooltipLength = 127;
    static constexpr int MaxBalloonTextLength = 255;
    static constexpr int MaxBalloonTitleLength = 63;
    static constexpr int CreateBalloonMilliseconds = 10000;
    // A tray that is missing at create() is looked for again this often, this many times.
    static constexpr int RetryIntervalMilliseconds = 1000;
    static constexpr int RetryCount = 60;

    explicit CSystemTray(QObject* parent = nullptr);
    ~CSystemTray() override;

    // Replaces the question "is there a system tray?" (QSystemTrayIcon::isSystemTrayAvailable).
    void setTrayAvailability(std::function<bool()> available);
    // Receives the balloons that no tray can show.
    void setBalloonHandler(std::function<void(const Balloon&)> handler);

    // Creates the icon `iconId` for window `owner` with the tooltip "Kestrova" and, when `balloonText`
    // is not empty, an information balloon titled "Kestrova" for 10 seconds. Returns true: without
    // a tray the program goes on without one (hasTray() tells which); false only without an owner.
    bool create(QWidget* owner, const QString& balloonText, int iconId);
    bool isCreated() const { return created_; }
    // True while the icon is in a system tray.
    bool hasTray() const { return trayIcon_ != nullptr; }

    // Shows icon `iconId` (also kept while there is no tray, and shown when one comes).
    bool setIcon(int iconId);
    int iconId() const { return iconId_; }
    // The icon shown when an animation ends (0: the icon shown before it).
    void setIdleIcon(int iconId) { idleIconId_ = iconId; }
    int idleIconId() const { return idleIconId_; }

    // Shows a balloon: text (at most 255 characters kept), title (at most 63, may be empty), icon
    // kind and time-out in seconds. Without a tray, or a tray without balloons, the balloon goes
    // to the balloon handler. False when it went nowhere.
    bool showBalloon(const QString& text, const QString& title, BalloonIcon icon, int timeoutSeconds);
    // The last balloon shown or handed over.
    const std::optional<Balloon>& lastBalloon() const { return lastBalloon_; }

    // Removes the icon from the tray. Later calls do nothing and report success too.
    bool remove();
    bool isRemoved() const { return removed_; }

    // The icons of the animation, first to last.
    void setIconList(int firstIconId, int lastIconId);
    void setIconList(const QList<int>& iconIds) { animationIcons_ = iconIds; }
    // Shows the next icon of the list every `intervalMs` for `durationSeconds`, then the idle icon
    // (or the icon shown before). False without an icon list.
    bool animate(int intervalMs = 1000, int durationSeconds = 5);
    bool isAnimating() const { return animationTimer_.isActive(); }
    // One tick of the animation (the timer's handler).
    void animationStep();
    // One look for a tray that was missing at create() (the retry timer's handler).
    void trayRetryStep();
    bool isWaitingForTray() const { return retryTimer_.isActive(); }

    // Takes `window` off the screen into the tray: hidden, so it leaves the task bar. Without a
    // tray the window is minimised instead, so the user can always bring it back.
    void minimiseToTray(QWidget* window);
    // Brings `window` back, shown normally and active.
    void maximiseFromTray(QWidget* window);
    // True between minimiseToTray and maximiseFromTray.
    bool isWindowInTray() const { return windowInTray_; }

    // The tray menu: "Show" (default), "About", a separator, "Exit"; each action carries its
    // command number as "controlId". Owned by the tray object.
    QMenu* taskbarMenu();

    // What the tray reports of the user's clicks: a double click asks for the default command.
    void handleActivation(QSystemTrayIcon::ActivationReason reason);

    // The tray icon while there is one (null without a tray or after remove()).
    QSystemTrayIcon* trayIcon() const { return trayIcon_.get(); }

signals:
    // A command of the tray menu, or the default command ("Show") on a double click.
    void menuCommand(int commandId);
    // The icon went into a tray that appeared after create().
    void trayAdded();

private:
    bool trayAvailable() const;
    bool addTrayIcon();
    void showIcon(int iconId);

    std::function<bool()> trayAvailability_;
    std::function<void(const Balloon&)> balloonHandler_;
    std::unique_ptr<QSystemTrayIcon> trayIcon_;
    std::unique_ptr<QMenu> menu_;
    QPointer<QWidget> owner_;
    bool created_ = false;
    bool removed_ = false;
    bool windowInTray_ = false;
    int iconId_ = 0;
    int idleIconId_ = 0;
    QString pendingBalloon_;
    std::optional<Balloon> lastBalloon_;

    QTimer retryTimer_;
    int retriesLeft_ = 0;

    QTimer animationTimer_;
    QList<int> animationIcons_;
    int animationIndex_ = 0;
    int animationTicks_ = 0;
    int animationTicksTotal_ = 0;
    int iconBeforeAnimation_ = 0;
};

}  // namespace kestrova::gui
