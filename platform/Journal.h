#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace dolvera {

// The desk journal: what happened at the desk, one line per event, in one text file a day
// (Kayit/yyyy-MM-dd.log in the program's folder). Any layer may call write(); a journal that cannot
// be written never stops the desk: the trouble is said once and the desk goes on.
//
// Lines read "hh:mm:ss.zzz Topic: details"; callers start their text with a short topic word
// ("Kart", "Fiş", "Ret", "İptal", ...) so a day can be searched with grep.
class Journal {
  public:
    // Starts the journal in programDir's Kayit folder, with the time taken from Clock. Day files
    // older than keepDays are removed. Writing before open() does nothing.
    static void open(const QString& programDir, int keepDays = 90);
    static void close();
    static bool isOpen();

    // One event. Line breaks inside the text are joined, so every event stays on one line.
    static void write(const QString& text);

    // Where the trouble is said (the desk's message line). A trouble met before a handler is set is
    // kept and handed to the handler when it comes.
    using TroubleHandler = std::function<void(const QString&)>;
    static void setTroubleHandler(TroubleHandler handler);

    // The day file written for the given date.
    static QString dayFile(const QString& programDir, const QDate& day);
};

}  // namespace dolvera
