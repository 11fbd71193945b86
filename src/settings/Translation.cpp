/*
 * Holds a table that pairs English texts with Italian ones, and a single Translation shared by the
 * whole process, through which translate() passes each text. loadLanguage picks Italian when a
 * library named by MarkerLibraryFileName loads from the program folder, or else when the first
 * locale variable that is set names Italian, and it replaces the shared object with the result. An
 * Italian Translation maps each English text to the Italian text of its last row in the table. A
 * text it does not know comes back unchanged. translationTable shows the raw rows, duplicates
 * included.
 */
#include "settings/Translation.h"

#include "platform/ProgramFolder.h"

#include <dlfcn.h>

#include <cstdlib>

namespace kestrova {

namespace {

// English text and its Italian twin, in the order the map is filled. Texts are matched byte for
// byte: blanks, line breaks and place-holders are part of the key.
constexpr TranslationPair Table[] = {
    {"English Version", "Versione Italiana"},
    {"Strength Calculator", "Calcolo Robustezza"},
    {"Edit Repository", "Modifica Repository"},
    {"Copy Username To Clipboard", "Copia Nome Utente negli Appunti"},
    {"Copy Password To Clipboard", "Copia Password negli Appunti"},
    {"Save Repository", "Salva Repository"},
    {"Open URL", "Apri URL"},
    {"Add New Application", "Aggiungi Nuova Applicazione"},
    {"Find in Repository", "Cerca nel Repository"},
    {"Delete Application", "Elimina Applicazione"},
    {"Generate a Passkey", "Genera una PassKey"},
    {"Password Generator", "Generatore di Password"},
    {"Options", "Opzioni"},
    {"Expired Passwords", "Password Scadute"},
    {"Open Repository", "Apri Repository"},
    {"Lock", "Blocca"},
    {"Import Repository", "Importa Repository"},
    {"Export Repository", "Esporta Repository"},
    {"Soft Keyboard", "Tastiera Virtuale"},
    {"Help", "Guida"},
    {"View Log", "Visualizza Log"},
    {"Status: Locked", "Stato: Bloccato"},
    {"Status: Unlocked", "Stato: Aperto"},
    {"Error", "Errore"},
    {"Passphrase doesn't match. Program Abort.", "Passphrase sbagliata. Terminazione Programma."},
    {"Passphrase/PassKey doesn't match. Program Abort.",
     "Passphrase/PassKey sbagliata. Terminazione Programma."},
    {"PassKey doesn't match. Program Abort.", "PassKey sbagliata. Terminazione Programma."},
    {"* WARNING: Login-Failed attempt (first access) to access to this repository with wrong passphrase",
     "* ATTENZIONE: Tentativo di accesso fallito (primo accesso) a questo repository con passphrase sbagliata"},
    {"* WARNING: Login-Failed attempt (first access) to access to this repository with PassKey \"",
     "* ATTENZIONE: Tentativo di accesso fallito (primo accesso) a questo repository con la PassKey \""},
    {"BEGIN: Kestrova is successfully starded ", "AVVIO: Kestrova avviato correttamente "},
    {"Sorry, You aren't in Edit Mode. Check \"Edit\".",
     "Spiacente, non sei in Modalità Modifica. Seleziona \"Edit\"."},
    {"Password safely copied to Clipboard.", "Password copiata in modo sicuro negli Appunti."},
    {"Password copied to Clipboard.", "Password copiata negli Appunti."},
    {"Do you really want to exit?", "Vuoi davvero uscire?"},
    {"EXIT: Usual exit", "USCITA: Uscita normale"},
    {"Application name is empty.", "Il nome dell'applicazione è vuoto."},
    {"Do you really want to delete '%s' application?", "Vuoi davvero eliminare l'applicazione '%s'?"},
    {"Application name is not valid.", "Il nome dell'applicazione non è valido."},
    {"Application ", "Applicazione "},
    {" deleted", " eliminata"},
    {"Application deleted. Repository Saved.", "Applicazione eliminata. Repository salvato."},
    {"Save Error : check file path", "Errore di salvataggio : controlla il percorso del file"},
    {"Do you want to save the new repository?", "Vuoi salvare il nuovo repository?"},
    {"Please, enter a passphrase before to save repository.",
     "Inserisci una passphrase prima di salvare il repository."},
    {"SAVE ERROR: Passphrase is empty.", "ERRORE DI SALVATAGGIO: la passphrase è vuota."},
    {"Do you want that ", "Vuoi che "},
    {" becomes the default repository?", " diventi il repository di default"},
    {"Repository Saved.", "Repository salvato."},
    {"Enter at least the Application name", "Inserisci almeno il nome dell'applicazione"},
    {"ERROR: Application name is empty.", "ERRORE: il nome dell'applicazione è vuoto."},
    {"An Application Name (ID) \"%s\" already exists.\nDo you want really overwrite \"%s\"?",
     "Un'applicazione con nome (ID) \"%s\" esiste già.\nVuoi davvero sovrascrivere \"%s\"?"},
    {"EXIT: Init Dialog Error", "USCITA: Errore di inizializzazione della finestra"},
    {"* WARNING: TrayIcon Login-Failed attempt to access to this repository with wrong passphrase",
     "* ATTENZIONE: Tentativo di accesso fallito dall'icona di notifica a questo repository con passphrase sbagliata"},
    {"TrayIcon passphrase successfully entered.", "Passphrase inserita correttamente dall'icona di notifica."},
    {"EXIT: Exited from tray icon", "USCITA: Uscita dall'icona di notifica"},
    {"Please select a child item of '%s'.", "Seleziona un elemento figlio di '%s'."},
    {"Encryption type is changed.", "Il tipo di crittografia è cambiato."},
    {"PassKeys invalidation: Repository Saved.", "Invalidazione delle PassKey: Repository salvato."},
    {"Username safely copied to Clipboard.", "Nome utente copiato in modo sicuro negli Appunti."},
    {"Username copied to Clipboard.", "Nome utente copiato negli Appunti."},
    {"Opened Web URL ", "Aperto l'indirizzo Web "},
    {"* WARNING: Loading file: Attempt to access to another repository with wrong passphrase",
     "* ATTENZIONE: Caricamento file: Tentativo di accesso a un altro repository con passphrase sbagliata"},
    {"* WARNING: Loading file: Login-Failed attempt to access to this repository with wrong passphrase",
     "* ATTENZIONE: Caricamento file: Tentativo di accesso fallito a questo repository con passphrase sbagliata"},
    {"LOAD: new file loaded ", "CARICAMENTO: caricato nuovo file "},
    {"Error opening file", "Errore nell'apertura del file"},
    {"Destination and source are the same file!", "Origine e destinazione sono lo stesso file!"},
    {"Repository saved as ", "Repository salvato come "},
    {"Passkey generated. Repository Saved.", "PassKey generata. Repository salvato."},
    {"Opened TolvaneSoft Web Page.", "Aperta la pagina Web di TolvaneSoft."},
    {"FileName is empty", "Il nome del file è vuoto"},
    {"Error saving file", "Errore nel salvataggio del file"},
    {"Repository successfully exported in ", "Repository esportato correttamente in "},
    {"This operation will overlap your current repository file. \nPlease, make sure to have saved a backup of your data before to continue.\nProceed?",
     "Questa operazione sovrascriverà il file del repository corrente. \nAssicurati di aver salvato una copia di backup dei tuoi dati prima di continuare.\nProcedere?"},
    {"Error Importing data", "Errore nell'importazione dei dati"},
    {" was successfully imported", " è stato importato correttamente"},
    {"Repository imported.", "Repository importato."},
    {" successfully loaded", " caricato correttamente"},
    {"File already opened", "File già aperto"},
    {"Do you want to create a new repository?", "Vuoi creare un nuovo repository?"},
    {"New Application", "Nuova Applicazione"},
    {"New Repository created.", "Nuovo repository creato."},
    {"Backup Repository Saved in ", "Backup del repository salvato in "},
    {"Notes safely copied to Clipboard.", "Note copiate in modo sicuro negli Appunti."},
    {"Notes copied to Clipboard.", "Note copiate negli Appunti."},
    {"Application not found in repository, adding new application...",
     "Applicazione non trovata nel repository, aggiunta di una nuova applicazione..."},
    {"An Application from '", "Un'applicazione di '"},
    {"' is already present in repository. Edit mode activated.",
     "' è già presente nel repository. Modalità modifica attivata."},
    {"A new web application login was captured. Do you want to copy its data to Kestrova?",
     "È stato catturato l'accesso a una nuova applicazione web. Vuoi copiarne i dati in Kestrova?"},
    {"Current application is not empty. Do you want to add current data to repository?",
     "L'applicazione corrente non è vuota. Vuoi aggiungere i dati correnti al repository?"},
    {"URL safely copied to Clipboard.", "URL copiato in modo sicuro negli Appunti."},
    {"URL copied to Clipboard.", "URL copiato negli Appunti."},
    {"Repository Locked", "Repository Bloccato"},
    {"Extra Password/Sensitive Data Field safely copied to Clipboard.",
     "Campo Password Extra/Dati Sensibili copiato in modo sicuro negli Appunti."},
    {"Extra Password/Sensitive Data Field copied to Clipboard.",
     "Campo Password Extra/Dati Sensibili copiato negli Appunti."},
    {"Yes", "Sì"},
    {"No", "No"},
    {"Repository Info\n\n Path:%s\n Entries: %d\n PassKey Binding Access Lock: %s\n Encryption Algorithm: %s",
     "Informazioni sul Repository\n\n Percorso:%s\n Voci: %d\n Blocco di Accesso con PassKey: %s\n Algoritmo di Crittografia: %s"},
    {"Detected User Inactivity", "Rilevata inattività dell'utente"},
    {"Application", "Applicazione"},
    {"Expiration", "Scadenza"},
    {"Username", "Nome utente"},
    {"Password", "Password"},
    {"Results : %d", "Risultati : %d"},
    {"Url", "Url"},
    {"Notes", "Note"},
    {"Results : 0", "Risultati : 0"},
    {"Text not found", "Testo non trovato"},
    {"No Removable devices are detected", "Nessun dispositivo rimovibile rilevato"},
    {"Kestrova Dozi installed in ", "Kestrova Dozi installato in "},
    {"Copy Error", "Errore di copia"},
    {"Installation Aborted", "Installazione interrotta"},
    {"Please choose a folder.", "Scegli una cartella."},
    {"The repository has a binding access with a PassKey,\nyou must Remove this dependency before to invalidate old PassKeys",
     "Il repository ha un accesso vincolato a una PassKey,\ndevi rimuovere questa dipendenza prima di invalidare le vecchie PassKey"},
    {"Are you sure that you want to invalidate all old PassKeys?",
     "Sei sicuro di voler invalidare tutte le vecchie PassKey?"},
    {"Are you sure that you want to remove the PassKey's access dependency?",
     "Sei sicuro di voler rimuovere la dipendenza di accesso dalla PassKey?"},
    {"Error opening iexplore.exe", "Errore nell'avvio di iexplore.exe"},
    {"Cannot find iexplore.exe", "Impossibile trovare iexplore.exe"},
    {"You must restart Internet Explorer before the new setting will take effect.",
     "Devi riavviare Internet Explorer perché la nuova impostazione abbia effetto."},
    {"Connection has been restarted.", "La connessione è stata riavviata."},
    {"File name seems to be not valid", "Il nome del file non sembra valido"},
    {"Volume name seems to be not valid", "Il nome del volume non sembra valido"},
    {"Your PassKey file is generated in ", "Il tuo file PassKey è stato generato in "},
    {"It is valid only if it is opened in the device present in ",
     "È valido solo se viene aperto dal dispositivo presente in "},
    {"It is valid on any device\n", "È valido su qualsiasi dispositivo\n"},
    {"To access to repository at program startup, you must to open this file AND enter the passphrase\n",
     "Per accedere al repository all'avvio del programma devi aprire questo file E inserire la passphrase\n"},
    {"To access to repository at program startup, you must to open this file OR enter the passphrase\n",
     "Per accedere al repository all'avvio del programma devi aprire questo file O inserire la passphrase\n"},
    {"Password Strength Calculator", "Calcolo della Robustezza della Password"},
    {"Delete applications from main window.", "Elimina le applicazioni dalla finestra principale."},
    {"Do you want really to delete '", "Vuoi davvero eliminare il gruppo '"},
    {"' group?", "'?"},
    {"New Group", "Nuovo Gruppo"},
    {"* WARNING: Entering new passphrase, Old Passphrase doesn't match",
     "* ATTENZIONE: Inserimento nuova passphrase, la vecchia passphrase non corrisponde"},
    {"ERROR: Old Passphrase doesn't match", "ERRORE: la vecchia passphrase non corrisponde"},
    {"Insert New passphrase", "Inserisci la nuova passphrase"},
    {"Passphrases cannot be shorter than 4 chars", "Le passphrase non possono essere più corte di 4 caratteri"},
    {"Insert again the passphrase (confirmation)", "Inserisci di nuovo la passphrase (conferma)"},
    {"Passphrases doesn't match", "Le passphrase non corrispondono"},
    {"Changed repository passphrase.", "Passphrase del repository cambiata."},
    {"New Passphrase saved.", "Nuova passphrase salvata."},
    {"Insert passphrase to access to Repository", "Inserisci la passphrase per accedere al repository"},
    {"Insert Old passphrase", "Inserisci la vecchia passphrase"},
    {"Error writing log", "Errore nella scrittura del log"},
    {"Error reading log", "Errore nella lettura del log"},
    {"No file name.", "Nessun nome di file."},
    {"Cancel", "Annulla"},
    {"PassKey File loaded", "File PassKey caricato"},
    {"Application is already present in the list", "L'applicazione è già presente nella lista"},
    {"List is full, remove some application from the list before to insert another one",
     "La lista è piena, rimuovi qualche applicazione dalla lista prima di inserirne un'altra"},
    {"You must to select a tree item before", "Devi prima selezionare un elemento dell'albero"},
    {"Add Child group", "Aggiungi gruppo figlio"},
    {"Add Sibling group", "Aggiungi gruppo fratello"},
    {"Rename group", "Rinomina gruppo"},
    {"Move group", "Sposta gruppo"},
    {"Delete group", "Elimina gruppo"},
    {"Add Application to group", "Aggiungi applicazione al gruppo"},
    {"Move Application to group", "Sposta applicazione nel gruppo"},
    {"Change Icon", "Cambia icona"},
    {"Move Up", "Sposta su"},
    {"Move Down", "Sposta giù"},
    {"Add To List", "Aggiungi alla lista"},
    {"Remove From List", "Rimuovi dalla lista"},
    {"Save Changes", "Salva modifiche"},
    {"Internet", "Internet"},
    {"Email", "Email"},
    {"Network", "Rete"},
    {"Credit Cards", "Carte di credito"},
    {"Remote Banking", "Banca online"},
    {"Instant Messengers", "Messaggistica istantanea"},
    {"Personal", "Personale"},
    {"Do you want erase log file?", "Vuoi cancellare il file di log?"},
    {"Error opening destination file", "Errore nell'apertura del file di destinazione"},
    {"Error reading from registry", "Errore nella lettura dal registro"},
    {"Group item not found.", "Gruppo non trovato."},
    {"Options saved.", "Opzioni salvate."},
    {"Strength : ", "Robustezza : "},
    {"Favorites", "Preferite"},
    {"Cannot create Tray icon. Please, start Kestrova manually.",
     "Impossibile creare l'icona di notifica. Avvia Kestrova manualmente."},
    {"Status: Locked\nRequesting to access to a locked repository.",
     "Stato: Bloccato\nRichiesta di accesso a un repository bloccato."},
    {"Lock Repository", "Blocca Repository"},
    {"Install To USB", "Installa su USB"},
    {"EXPIRING IN", "SCADE TRA"},
    {"DAYS", "GIORNI"},
    {"EXPIRES TODAY", "SCADE OGGI"},
    {"EXPIRED", "SCADUTA"},
    // A later row for a text corrects the earlier one: this Italian text wins.
    {" becomes the default repository?", " diventi il repository di default?"},
};

// A function-local static, made on first use. loadLanguage assigns a new value to this one object,
// so a reference taken earlier through currentTranslation sees the change.
Translation& current()
{
    static Translation translation;
    return translation;
}

}  // namespace

std::span<const TranslationPair> translationTable()
{
    // The span covers every row in table order, so a caller sees both rows that share the same
    // English text.
    return Table;
}

Translation Translation::italian()
{
    Translation translation;
    // Only this factory sets italian_; a default-constructed Translation is what forProgramFolder
    // returns when neither test selects Italian.
    translation.italian_ = true;
    for (const auto& pair : Table)
        translation.texts_.insert_or_assign(pair.english, pair.italian);
    return translation;
}

std::string Translation::translate(std::string_view english) const
{
    // When the language is not Italian, the map is not consulted at all.
    if (!italian_)
        return std::string(english);
    const auto found = texts_.find(english);
    // The lookup is byte for byte, so a key that differs in blanks, case or place-holders falls
    // through and the English text is returned as given.
    return found == texts_.end() ? std::string(english) : found->second;
}

bool loadMarkerLibrary(const std::string& programFolder)
{
    // The handle is never closed: the library stays loaded for the life of the process.
    const std::string path = programFolder + "/" + MarkerLibraryFileName;
    // RTLD_NOW resolves every symbol during the call, so a library with unresolved symbols fails
    // here and gives false rather than failing later. RTLD_LOCAL keeps its symbols from serving
    // later loads. Each call opens the library again, and the handle is dropped either way.
    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr;
}

std::string markerLibraryName(const std::string& programFolder)
{
    // This calls loadMarkerLibrary again, so the library is opened once more. The name comes back
    // only when the open succeeds, and an empty string comes back otherwise.
    return loadMarkerLibrary(programFolder) ? MarkerLibraryFileName : "";
}

bool localeIsItalian()
{
    // Checked in this order; the first variable that is set to a non-empty value decides alone.
    // With LC_ALL=C and LANG=it_IT the result is false, because LC_ALL is looked at first.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        const std::string_view locale(value);
        // "it", "it_IT.UTF-8", "it.UTF-8" and "it@euro" match. "iter", "C" and "en_US" do not,
        // because a third character, when there is one, must be '_', '.' or '@'.
        return locale.substr(0, 2) == "it" && (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
    }
    // Reached only when none of the three variables is set to a non-empty value.
    return false;
}

Translation Translation::forProgramFolder(const std::string& programFolder)
{
    // The operator || binds tighter than ?:, so either test selects Italian. The library is tried
    // first, and when it loads the locale is not read at all.
    return loadMarkerLibrary(programFolder) || localeIsItalian() ? italian() : Translation();
}

bool loadLanguage(const std::string& programFolder)
{
    // The whole shared object is replaced, so calling this again can switch the language both
    // ways.
    current() = Translation::forProgramFolder(programFolder);
    // Returns whether Italian was chosen, not whether the library loaded.
    return current().isItalian();
}

bool loadLanguage()
{
    // The same choice made for the running program's own folder.
    return loadLanguage(platform::programFolder());
}

const Translation& currentTranslation()
{
    // The reference stays valid for the life of the process, but its content changes with each
    // loadLanguage.
    return current();
}

std::string translate(std::string_view english)
{
    // Every call goes through the shared object, so a text translated before the first
    // loadLanguage uses whatever the default-constructed object holds.
    return current().translate(english);
}

}  // namespace kestrova
