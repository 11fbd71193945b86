#pragma once

#include <QSize>
#include <QString>

#include <map>

class QAction;
class QCheckBox;
class QDateEdit;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimeEdit;
class QWidget;

namespace kestrova::gui {
class CButtonST;
class CColorEdit;
class CColorMultiLineEdit;
class CColorStatic;
class CComboBoxBold;
class CSerializedTreeCtrl;
}  // namespace kestrova::gui

namespace kestrova::app {

// The menus of the main menu (resource 133) a command can stand in; None: no menu item.
enum class MainMenu { None, File, Edit, CopyToClipboard, View, Tools, Help };

// The controls of the main window (dialog 102) and its menu (resource 133): made with their
// numbers, labels, colours, pictures and tooltips, and placed for a size of the client area. No
// behaviour lives here; the window makes its commands as actions here and binds the buttons to them.
class MainWindowUi {
public:
    // The client area the dialog template was made for (the size of the background bitmap).
    static constexpr QSize TemplateSize{780, 480};
    // From this client width on the right panel follows the right edge.
    static constexpr int WideLayoutWidth = 770;

    // One icon button: number, bitmap at start, tooltip (English), object name.
    struct ButtonSpec {
        int id;
        int bitmap;
        const char* tooltip;
        const char* role;
    };
    // The buttons in the order they stand in the button row.
    static const ButtonSpec* buttonSpecs(int& count);
    static const ButtonSpec* buttonSpec(int id);


    // Makes every control as a child of a new central widget of `window`, and the menu bar with
    // its menus, still without items.
    void build(QMainWindow& window);

    // A command's action with `text`. In a menu it becomes that menu's next item (after a
    // separator when `startsGroup`), carrying `commandId` as its number; the Copy to Clipboard
    // submenu stands in Edit where its first command comes. With MainMenu::None the action has no
    // menu item and no number (the work of a button without a menu command).
    QAction* addCommand(MainMenu menu, bool startsGroup, const char* text, int commandId, const char* role);
    // Binds icon button `buttonId` to `action`: a press says the button's tooltip again, then
    // triggers the action. The button keeps its own enabled state and a press while the action is
    // grayed only says the tooltip: the one command ever grayed, "&Save", is grayed exactly while
    // there is nothing to save, and the Save button stays enabled all the time.
    void bindButton(int buttonId, QAction* action);
    // The action a button triggers; null for a button not bound.
    QAction* buttonAction(int buttonId) const;

    // Places the controls for a client area of `clientSize`: at least WideLayoutWidth wide, the
    // right panel follows the right edge and the tree and the log view grow; narrower, the
    // template layout stays.
    void layout(QSize clientSize);

    // The tooltip of a button again (a pressed button re-sets its tooltip), in the current language.
    void resetTooltip(int buttonId);
    void setButtonBitmap(int buttonId, int bitmapId);
    gui::CButtonST* button(int id) const;
    // The action of menu command `commandId`; null for a number without a menu item.
    QAction* action(int commandId) const;
    // Enables a command (menu item and, for the same command, nothing else) when this version
    // offers it; a command not offered stays disabled.
    void setCommandEnabled(int commandId, bool enabled);

    // The status line (1137).
    void setStatus(const QString& text);

    // A locked window shows, instead of the repository, only that it is locked and an Unlock
    // button: the way back when there is no tray to unlock from.
    void showLockedPage(bool locked);

    // The central widget: the client area, or the locked page in its place.
    QStackedWidget* pages = nullptr;
    QWidget* client = nullptr;
    QWidget* lockedPage = nullptr;
    QPushButton* unlockButton = nullptr;
    gui::CSerializedTreeCtrl* tree = nullptr;
    gui::CComboBoxBold* favourites = nullptr;
    QCheckBox* editCheck = nullptr;
    gui::CColorEdit* name = nullptr;
    gui::CColorEdit* group = nullptr;
    gui::CColorEdit* username = nullptr;
    gui::CColorEdit* password = nullptr;
    gui::CColorEdit* extra = nullptr;
    gui::CColorMultiLineEdit* note = nullptr;
    gui::CColorEdit* url = nullptr;
    QCheckBox* expiresCheck = nullptr;
    QDateEdit* expiryDate = nullptr;
    QTimeEdit* expiryTime = nullptr;
    gui::CColorStatic* expiryWarning = nullptr;
    gui::CColorEdit* path = nullptr;
    gui::CColorEdit* status = nullptr;
    QPlainTextEdit* log = nullptr;
    QPushButton* hiddenDefault = nullptr;
    std::map<int, gui::CColorStatic*> labels;

private:
    void buildLockedPage();
    void buildLabels();
    void buildForm();
    void buildButtons();
    void buildMenu(QMainWindow& window);
    QMenu* menuForNextItem(MainMenu menu, bool startsGroup);

    std::map<int, gui::CButtonST*> buttons_;
    std::map<int, QAction*> actions_;
    std::map<int, QAction*> buttonActions_;
    std::map<MainMenu, QMenu*> menus_;
};

}  // namespace kestrova::app
