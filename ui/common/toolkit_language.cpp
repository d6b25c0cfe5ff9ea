/*
 * Switches the locale and the built-in texts of Qt's widgets to the program's language while it
 * runs. The Greek texts sit in a table that a translator object searches by context and English
 * text; whatever it does not find stays with the other translators or in English.
 * useToolkitLanguage() sets the default locale first and then installs or removes the translator,
 * so that widgets told to retranslate already find the new locale. It remembers whether the
 * translator is installed, and a repeated call with the same language sends no second round of
 * retranslation.
 */
#include "ui/common/toolkit_language.h"

#include <QApplication>
#include <QHash>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

namespace ui {

namespace {

// One text of Qt and its Greek. Context and English together are the key, and both must match Qt's
// source exactly, down to the "&" of a shortcut, a line break or a closing space as in "Show ". An
// entry that differs by one character is never found, and the widget shows English. Placeholders
// such as %1 must stay in the Greek, as Qt fills them in after the lookup.
struct ToolkitText {
    // The name under which Qt looks the text up, mostly the class. The same English can stand
    // under several contexts, and each needs its own entry: "&Undo" is listed for the line edit
    // and for the text control.
    const char *context;
    const char *english;
    // UTF-16 ending in a zero, as QString::fromUtf16() expects when it is given no length.
    const char16_t *greek;
};

// Debian ships no Greek for Qt's own texts, so the program brings the Greek of
// those its widgets can show. Shortcut texts ("Alt+Left") stay, as Qt parses them.
constexpr ToolkitText greekTexts[] = {
    {"QPlatformTheme", "OK", u"OK"},
    {"QPlatformTheme", "Save", u"Αποθήκευση"},
    {"QPlatformTheme", "Save All", u"Αποθήκευση όλων"},
    {"QPlatformTheme", "Open", u"Άνοιγμα"},
    {"QPlatformTheme", "&Yes", u"&Ναι"},
    {"QPlatformTheme", "Yes to &All", u"Ναι σε ό&λα"},
    {"QPlatformTheme", "&No", u"Ό&χι"},
    {"QPlatformTheme", "N&o to All", u"Όχι σε &κανένα"},
    {"QPlatformTheme", "Abort", u"Διακοπή"},
    {"QPlatformTheme", "Retry", u"Επανάληψη"},
    {"QPlatformTheme", "Ignore", u"Παράβλεψη"},
    {"QPlatformTheme", "Close", u"Κλείσιμο"},
    {"QPlatformTheme", "Cancel", u"Άκυρο"},
    {"QPlatformTheme", "Discard", u"Απόρριψη"},
    {"QPlatformTheme", "Help", u"Βοήθεια"},
    {"QPlatformTheme", "Apply", u"Εφαρμογή"},
    {"QPlatformTheme", "Reset", u"Επαναφορά"},
    {"QPlatformTheme", "Restore Defaults", u"Επαναφορά προεπιλογών"},

    {"QLineEdit", "&Undo", u"&Αναίρεση"},
    {"QLineEdit", "&Redo", u"Ακύρωση α&ναίρεσης"},
    {"QLineEdit", "Cu&t", u"Α&ποκοπή"},
    {"QLineEdit", "&Copy", u"Αντι&γραφή"},
    {"QLineEdit", "&Paste", u"&Επικόλληση"},
    {"QLineEdit", "Delete", u"Διαγραφή"},
    {"QLineEdit", "Select All", u"Επιλογή όλων"},
    {"QWidgetTextControl", "&Undo", u"&Αναίρεση"},
    {"QWidgetTextControl", "&Redo", u"Ακύρωση α&ναίρεσης"},
    {"QWidgetTextControl", "Cu&t", u"Α&ποκοπή"},
    {"QWidgetTextControl", "&Copy", u"Αντι&γραφή"},
    {"QWidgetTextControl", "Copy &Link Location", u"Αντιγραφή &διεύθυνσης συνδέσμου"},
    {"QWidgetTextControl", "&Paste", u"&Επικόλληση"},
    {"QWidgetTextControl", "Delete", u"Διαγραφή"},
    {"QWidgetTextControl", "Select All", u"Επιλογή όλων"},

    // The calendar's year field.
    {"QAbstractSpinBox", "&Select All", u"Επιλογή ό&λων"},
    {"QAbstractSpinBox", "&Step up", u"Αύ&ξηση"},
    {"QAbstractSpinBox", "Step &down", u"&Μείωση"},

    {"QScrollBar", "Scroll here", u"Κύλιση εδώ"},
    {"QScrollBar", "Left edge", u"Αριστερό άκρο"},
    {"QScrollBar", "Top", u"Αρχή"},
    {"QScrollBar", "Right edge", u"Δεξί άκρο"},
    {"QScrollBar", "Bottom", u"Τέλος"},
    {"QScrollBar", "Page left", u"Μία σελίδα αριστερά"},
    {"QScrollBar", "Page up", u"Μία σελίδα πάνω"},
    {"QScrollBar", "Page right", u"Μία σελίδα δεξιά"},
    {"QScrollBar", "Page down", u"Μία σελίδα κάτω"},
    {"QScrollBar", "Scroll left", u"Κύλιση αριστερά"},
    {"QScrollBar", "Scroll up", u"Κύλιση πάνω"},
    {"QScrollBar", "Scroll right", u"Κύλιση δεξιά"},
    {"QScrollBar", "Scroll down", u"Κύλιση κάτω"},

    {"QFileDialog", "Look in:", u"Αναζήτηση σε:"},
    {"QFileDialog", "File &name:", u"Όνομα &αρχείου:"},
    {"QFileDialog", "Files of type:", u"Τύπος αρχείων:"},
    {"QFileDialog", "Directory:", u"Φάκελος:"},
    {"QFileDialog", "&Open", u"Ά&νοιγμα"},
    {"QFileDialog", "&Save", u"Α&ποθήκευση"},
    {"QFileDialog", "&Choose", u"&Επιλογή"},
    {"QFileDialog", "Open", u"Άνοιγμα"},
    {"QFileDialog", "Save As", u"Αποθήκευση ως"},
    {"QFileDialog", "Find Directory", u"Επιλογή φακέλου"},
    {"QFileDialog", "All Files (*)", u"Όλα τα αρχεία (*)"},
    {"QFileDialog", "All files (*)", u"Όλα τα αρχεία (*)"},
    {"QFileDialog", "Files", u"Αρχεία"},
    {"QFileDialog", "Directories", u"Φάκελοι"},
    {"QFileDialog", "Back", u"Πίσω"},
    {"QFileDialog", "Go back", u"Πίσω"},
    {"QFileDialog", "Forward", u"Εμπρός"},
    {"QFileDialog", "Go forward", u"Εμπρός"},
    {"QFileDialog", "Parent Directory", u"Ένα επίπεδο πάνω"},
    {"QFileDialog", "Go to the parent directory", u"Στον φάκελο ένα επίπεδο πάνω"},
    {"QFileDialog", "Create New Folder", u"Νέος φάκελος"},
    {"QFileDialog", "Create a New Folder", u"Νέος φάκελος"},
    {"QFileDialog", "New Folder", u"Νέος φάκελος"},
    {"QFileDialog", "&New Folder", u"&Νέος φάκελος"},
    {"QFileDialog", "List View", u"Λίστα"},
    {"QFileDialog", "Change to list view mode", u"Προβολή σε λίστα"},
    {"QFileDialog", "Detail View", u"Λεπτομέρειες"},
    {"QFileDialog", "Change to detail view mode", u"Προβολή με λεπτομέρειες"},
    {"QFileDialog", "Sidebar", u"Πλαϊνή στήλη"},
    {"QFileDialog", "List of places and bookmarks", u"Τοποθεσίες και σελιδοδείκτες"},
    {"QFileDialog", "Recent Places", u"Πρόσφατες τοποθεσίες"},
    {"QFileDialog", "Remove", u"Αφαίρεση"},
    {"QFileDialog", "&Rename", u"&Μετονομασία"},
    {"QFileDialog", "&Delete", u"&Διαγραφή"},
    {"QFileDialog", "Delete", u"Διαγραφή"},
    {"QFileDialog", "Show ", u"Εμφάνιση "},
    {"QFileDialog", "Show &hidden files", u"Εμφάνιση &κρυφών αρχείων"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", u"Το %1 υπάρχει ήδη.\nΝα αντικατασταθεί;"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     u"%1\nΤο αρχείο δεν βρέθηκε.\nΕλέγξτε ότι το όνομά του είναι σωστό."},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     u"%1\nΟ φάκελος δεν βρέθηκε.\nΕλέγξτε ότι το όνομά του είναι σωστό."},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
     u"Το «%1» προστατεύεται από εγγραφή.\nΝα διαγραφεί παρ' όλα αυτά;"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", u"Να διαγραφεί το «%1»;"},
    {"QFileDialog", "Could not delete directory.", u"Ο φάκελος δεν διαγράφηκε."},
    {"QFileSystemModel", "Name", u"Όνομα"},
    {"QFileSystemModel", "Size", u"Μέγεθος"},
    {"QFileSystemModel", "Type", u"Τύπος"},
    {"QFileSystemModel", "Kind", u"Είδος"},
    {"QFileSystemModel", "Date Modified", u"Τροποποίηση"},
    {"QFileSystemModel", "Computer", u"Υπολογιστής"},
    {"QFileSystemModel", "My Computer", u"Ο υπολογιστής μου"},
    {"QAbstractFileIconProvider", "Drive", u"Μονάδα δίσκου"},
    {"QAbstractFileIconProvider", "File", u"Αρχείο"},
    {"QAbstractFileIconProvider", "%1 File", u"Αρχείο %1"},
    {"QAbstractFileIconProvider", "Folder", u"Φάκελος"},
    {"QAbstractFileIconProvider", "File Folder", u"Φάκελος"},
    {"QAbstractFileIconProvider", "Shortcut", u"Συντόμευση"},
    {"QAbstractFileIconProvider", "Alias", u"Συντόμευση"},
    {"QAbstractFileIconProvider", "Unknown", u"Άγνωστο"},
};

// Joins both parts into one key. The English may hold line breaks itself, but a context has none,
// so the first break always ends the context and two different pairs cannot give the same key. The
// table and the lookup both build their keys here and so convert the text in the same way.
QString keyOf(const char *context, const char *english)
{
    return QString::fromLatin1(context) + u'\n' + QString::fromLatin1(english);
}

// A translator with its texts in memory, with no translation file to load.
class GreekToolkitTexts final : public QTranslator {
public:
    using QTranslator::QTranslator;

    // Called by Qt for each text it translates, the program's own included, so a miss is the
    // common case and must be cheap. The disambiguation and the plural number are ignored: one
    // context and text has one Greek form.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Filled at the first lookup and shared from then on. C++ makes this initialisation happen
        // once even when threads meet here.
        static const QHash<QString, QString> table = [] {
            QHash<QString, QString> texts;
            // A repeated key replaces the earlier entry, so the last one in the table counts.
            for (const ToolkitText &text : greekTexts)
                texts.insert(keyOf(text.context, text.english), QString::fromUtf16(text.greek));
            return texts;
        }();
        // Guards keyOf(), which needs both parts. The null string returned means that there is no
        // translation here.
        if (!context || !sourceText)
            return {};
        // A missing key gives a null QString, which tells Qt to ask the next translator and in the
        // end to use the source text. Returning the English text here would stop that search and
        // hide the other translators.
        return table.value(keyOf(context, sourceText));
    }

    // The base class calls itself empty when no file is loaded, and Qt sends no language change
    // for an empty translator. Without this override the Greek would be installed but open widgets
    // would keep their old texts.
    bool isEmpty() const override { return false; }
};

}  // namespace

// Needs a running QApplication and belongs on the thread of the interface, as it goes through the
// windows. It may be called at the start and at each change of language.
void useToolkitLanguage(QStringView language)
{
    const QLocale locale(language.toString());
    // A default-made QLocale is the current default, so this compares the old with the new. When
    // they agree, the windows are left alone.
    if (QLocale() != locale) {
        // Must precede the loop, because unsetLocale() makes a window take the default of that
        // moment. Windows with a locale set on purpose are passed over.
        QLocale::setDefault(locale);
        // A widget takes its locale from its parent, and a window the default one
        // as it was when the window was made: each window takes the new one over,
        // its calendars with it.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (!window->testAttribute(Qt::WA_SetLocale))
                window->unsetLocale();
    }
    // Installing and removing the texts tells every widget to retranslate.
    static auto *greek = new GreekToolkitTexts(QCoreApplication::instance());
    // Mirrors whether Qt has the translator now. It starts as false, so a first call with "en"
    // changes the locale at most and installs nothing.
    static bool greekInstalled = false;
    // The comparison is exact: "en" takes the Greek texts away, and any other value, such as "el",
    // brings them in.
    const bool wanted = language != u"en";
    // The calls "el", "el", "en" install, do nothing, then remove. Without this test the second
    // call would add the same translator again and make each widget retranslate for nothing.
    if (wanted == greekInstalled)
        return;
    // Recorded before Qt is called, so that code reacting to the language change and calling back
    // here finds the new state.
    greekInstalled = wanted;
    // Qt asks the translator installed last first. That does not disturb the others, as this one
    // answers only for texts in its table.
    if (wanted)
        QCoreApplication::installTranslator(greek);
    else
        QCoreApplication::removeTranslator(greek);
}

}  // namespace ui
