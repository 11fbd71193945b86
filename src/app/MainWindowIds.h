/*
 * Holds the numbers of the main window's controls, buttons, button pictures, menu commands and
 * window pictures. MainWindowUi passes them to setControlId and uses them as keys of its button,
 * action and label maps, so a control and its command are found by these values. Changing a value
 * changes the number under which the control or command is registered and looked up.
 */
#pragma once

namespace kestrova::app {

// The numbers of the main window (dialog 102): its controls and its commands.
namespace main_id {
// The client area widget of the main window carries this number.
inline constexpr int Dialog = 102;

// The numbers of the form's edits, boxes and checks, each given to its widget in
// MainWindowUi::buildForm.
inline constexpr int Tree = 1075;
inline constexpr int Favourites = 1006;
inline constexpr int EditCheck = 1083;
inline constexpr int Name = 1000;
inline constexpr int Group = 1003;
inline constexpr int Username = 1001;
inline constexpr int Password = 1002;
inline constexpr int Extra = 1127;
inline constexpr int Note = 1021;
inline constexpr int Url = 1072;
inline constexpr int ExpiresCheck = 1136;
inline constexpr int ExpiryDate = 1133;
inline constexpr int ExpiryTime = 1135;
inline constexpr int ExpiryWarning = 1183;
inline constexpr int Path = 1096;
inline constexpr int Status = 1137;
inline constexpr int Log = 1064;
// A push button that is built hidden. The log dialog's Erase button also uses 1022, in another
// dialog.
inline constexpr int HiddenDefault = 1022;

// The caption labels, built from the Labels table and kept in MainWindowUi::labels under these
// keys.
inline constexpr int PathLabel = 1171;
inline constexpr int FavouritesLabel = 1172;
inline constexpr int NameLabel = 1173;
inline constexpr int UsernameLabel = 1174;
inline constexpr int UrlLabel = 1175;
inline constexpr int ExtraLabel = 1176;
inline constexpr int GroupLabel = 1177;
inline constexpr int PasswordLabel = 1178;
inline constexpr int NoteLabel = 1179;
}  // namespace main_id

// The icon buttons.
namespace button_id {
// The keys of the button table in MainWindowUi; the table's order, not these values, sets each
// button's place in the row.
inline constexpr int CopyUsername = 1009;
inline constexpr int CopyPassword = 1010;
inline constexpr int EditRepository = 1011;
inline constexpr int Strength = 1012;
inline constexpr int Save = 1062;
inline constexpr int OpenUrl = 1008;
inline constexpr int NewApplication = 1014;
inline constexpr int Find = 1013;
inline constexpr int DeleteApplication = 1015;
inline constexpr int GeneratePassKey = 1102;
inline constexpr int Generator = 1016;
inline constexpr int Options = 1018;
inline constexpr int Expired = 1019;
inline constexpr int OpenRepository = 1031;
inline constexpr int Lock = 1032;
inline constexpr int Import = 1020;
inline constexpr int Export = 1017;
inline constexpr int SoftKeyboard = 1023;
inline constexpr int Help = 1033;
inline constexpr int InstallToUsb = 1024;
}  // namespace button_id

// Bitmaps that buttons change to while the program runs.
namespace button_bitmap {
// Pictures a button is switched to later through setButtonBitmap. The save, URL and delete buttons
// are built with 163, 164 and 203, so they start out looking saved, without a URL and with nothing
// to delete.
inline constexpr int SaveUnsaved = 161;
inline constexpr int SaveSaved = 163;
inline constexpr int UrlPresent = 162;
inline constexpr int NoUrl = 164;
inline constexpr int DeleteShown = 199;
inline constexpr int DeleteNothing = 203;
}  // namespace button_bitmap

// The commands of the main menu (resource 133) and of the system menu.
namespace command_id {
// Passed to addCommand as each menu action's number and used as the key for action() and
// setCommandEnabled.
inline constexpr int NewRepository = 57600;
inline constexpr int Open = 32821;
inline constexpr int Lock = 32835;
inline constexpr int GeneratePassKey = 32809;
inline constexpr int InstallToUsb = 32836;
inline constexpr int Import = 32819;
inline constexpr int Export = 32818;
inline constexpr int SaveAs = 32808;
inline constexpr int Save = 32777;
inline constexpr int Exit = 32779;
inline constexpr int EditRepository = 32820;
inline constexpr int NewApplication = 32781;
inline constexpr int DeleteApplication = 32780;
inline constexpr int CopyUsername = 32796;
inline constexpr int CopyPassword = 32772;
inline constexpr int CopyNote = 32826;
inline constexpr int CopyUrl = 32833;
inline constexpr int CopyExtra = 32837;
inline constexpr int Find = 57636;
inline constexpr int ExpiredPasswords = 32825;
inline constexpr int ViewLog = 32789;
inline constexpr int RepositoryInfo = 32838;
inline constexpr int HidePasswordOnEdit = 32782;
inline constexpr int PasswordGenerator = 32771;
inline constexpr int PasswordStrength = 32807;
inline constexpr int SoftKeyboard = 32776;
inline constexpr int NewPassphrase = 32773;
inline constexpr int Options = 32791;
inline constexpr int Help = 32817;
inline constexpr int WebPage = 32816;
inline constexpr int About = 32790;
inline constexpr int SystemAbout = 16;
}  // namespace command_id

// Resource numbers of the main window's pictures.
namespace main_picture {
inline constexpr int WindowIcon = 139;   // also the tray icon while unlocked
inline constexpr int LockedIcon = 138;   // the tray icon while locked
// The picture painted behind the client area.
inline constexpr int Background = 170;
inline constexpr int FavouritesIcon = 219;
}  // namespace main_picture

}  // namespace kestrova::app
