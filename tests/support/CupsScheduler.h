#pragma once

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

// A CUPS scheduler of the test's own: configuration, spool, logs and cache in a temporary folder,
// reached only through its domain socket, which start() hands to the program (and to libcups in this
// process) as CUPS_SERVER. The machine's own print service is never asked.
//
// Its queues are receipt printers on an 80 mm roll that take PDF, as driverless printers do: a job
// goes through the scheduler's filters (pdftopdf) and the scheduler writes what the printer would get
// into outFolder()/<queue>.pdf (its file device). cups-pdf does not serve here: its PostScript round
// trip loses the text's Unicode mapping, and the test reads every text back.
class CupsScheduler {
  public:
    CupsScheduler() = default;
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;
    ~CupsScheduler() { stop(); }

    // Empty when the scheduler answers; otherwise why it does not.
    QString start() {
        if (!dir_.isValid()) return QStringLiteral("no temporary folder");
        // cupsd hands jobs to filters as the user lp, which has to reach the spool.
        QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ReadOther |
                                               QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        for (const char* sub : {"etc", "etc/ppd", "spool", "tmp", "cache", "state", "log", "out"})
            if (!QDir().mkpath(path(sub))) return QStringLiteral("cannot create %1").arg(path(sub));
        for (const char* open : {"tmp", "out"})
            QFile::setPermissions(path(open), QFileDevice::Permissions(0x7777));
        // As root, cupsd runs filters as lp; as anyone else, as that user.
        const QString user = geteuid() == 0 ? QStringLiteral("User lp\nGroup lp\n") : QString();
        const bool written =
            write("etc/cupsd.conf",
                  QStringLiteral("Listen %1\n"
                                 "LogLevel info\n"
                                 "Browsing No\n"
                                 "WebInterface No\n"
                                 "DefaultAuthType None\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                 "  </Limit>\n</Policy>\n")
                      .arg(socket())) &&
            write(
                "etc/cups-files.conf",
                QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                               "StateDir %1/state\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                               "PageLog %1/log/page_log\nPrintcap %1/printcap\nFileDevice Yes\n")
                        .arg(dir_.path()) +
                    user) &&
            write("etc/fis80.ppd", kReceiptPpd);
        if (!written) return QStringLiteral("cannot write the scheduler's configuration");

        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        cupsd_.setStandardOutputFile(path("log/cupsd.out"));
        cupsd_.start(tool(QStringLiteral("cupsd")),
                     {QStringLiteral("-f"), QStringLiteral("-c"), path("etc/cupsd.conf"),
                      QStringLiteral("-s"), path("etc/cups-files.conf")});
        if (!cupsd_.waitForStarted(10000))
            return QStringLiteral("cupsd (Debian package cups): ") + cupsd_.errorString();

        qputenv("CUPS_SERVER", socket().toUtf8());
        cupsSetServer(nullptr);  // libcups reads CUPS_SERVER again
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            if (cupsd_.state() != QProcess::Running)
                return QStringLiteral("cupsd ended: ") + log(QStringLiteral("log/cupsd.out")) +
                       log(QStringLiteral("log/error_log"));
            if (QFileInfo::exists(socket())) {
                ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
                ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
                if (cupsLastError() <= IPP_STATUS_ERROR_NOT_FOUND) return QString();
            }
            QThread::msleep(100);
        }
        return QStringLiteral("cupsd does not answer on ") + socket() + log(QStringLiteral("log/error_log"));
    }

    // start(), then addQueue(queue).
    QString startWithQueue(const QString& queue) {
        const QString e = start();
        return e.isEmpty() ? addQueue(queue) : e;
    }

    // Ends the scheduler; CUPS_SERVER stays on its socket, so nothing reaches another print service.
    void stop() {
        if (cupsd_.state() == QProcess::NotRunning) return;
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(20000)) {
            cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
    }

    QString socket() const { return path("cups.sock"); }
    // Where the queues write what they print.
    QString outFolder() const { return path("out"); }

    // A receipt printer whose paper is an 80 mm roll (80 x 75 mm, a ticket's length, unless a job asks
    // for 80 x 297 mm or another length); enabled and accepting jobs. Empty when done, else why not.
    QString addQueue(const QString& name) {
        return run(QStringLiteral("lpadmin"),
                   {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("file://") + output(name), QStringLiteral("-P"), path("etc/fis80.ppd")});
    }
    // What the queue printed last.
    QString output(const QString& queue) const {
        return QDir(outFolder()).filePath(queue + QStringLiteral(".pdf"));
    }

    // lpadmin, cupsdisable, cupsreject, ... against this scheduler; empty when the tool succeeded.
    QString run(const QString& name, const QStringList& arguments) const {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(tool(name), arguments);
        if (!p.waitForFinished(60000)) return name + QStringLiteral(": ") + p.errorString();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return name + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
        return QString();
    }

    // Sets the queue's printer-state-reasons as a printer would report them ("none" clears them).
    QString setReasons(const QString& queue, const QStringList& reasons) const {
        ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri(queue).constData());
        QList<QByteArray> bytes;
        for (const QString& r : reasons) bytes.append(r.toUtf8());
        QList<const char*> values;
        for (const QByteArray& b : bytes) values.append(b.constData());
        ippAddStrings(request, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", int(values.size()),
                      nullptr, values.data());
        ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
        return cupsLastError() <= IPP_STATUS_OK_CONFLICTING ? QString()
                                                            : QString::fromUtf8(cupsLastErrorString());
    }

    // Puts the queue into a state: a tool and its arguments (cupsdisable, cupsreject, ...) when given,
    // then the printer-state-reasons when given. Empty when done, else why not.
    QString put(const QString& queue, const QStringList& command, const QStringList& reasons) const {
        if (!command.isEmpty())
            if (const QString e = run(command.first(), command.mid(1)); !e.isEmpty()) return e;
        return reasons.isEmpty() ? QString() : setReasons(queue, reasons);
    }

    // The queue as a fresh one: enabled, accepting, no reasons, no jobs, nothing printed yet.
    QString reset(const QString& queue) {
        for (const auto& [tool, arguments] :
             {std::pair{QStringLiteral("cupsenable"), QStringList{queue}},
              std::pair{QStringLiteral("cupsaccept"), QStringList{queue}},
              std::pair{QStringLiteral("cancel"),
                        QStringList{QStringLiteral("-a"), QStringLiteral("-x"), queue}}})
            if (const QString e = run(tool, arguments); !e.isEmpty()) return e;
        if (const QString e = setReasons(queue, {QStringLiteral("none")}); !e.isEmpty()) return e;
        if (QFile::exists(output(queue)) && !QFile::remove(output(queue)))
            return QStringLiteral("cannot remove ") + output(queue);
        return QString();
    }

    // Jobs of the queue in any state (held, pending, printing, done) that cancel -x has not purged.
    int jobCount(const QString& queue) const {
        cups_job_t* jobs = nullptr;
        const int n =
            cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
        cupsFreeJobs(n, jobs);
        return n;
    }

    // Waits until the queue has no job left to do and returns what it printed last (empty when it
    // printed nothing); what went wrong instead in *error.
    QString printed(const QString& queue, QString* error) const {
        const QDeadlineTimer deadline(120000);  // a guard against a hang, not a time the test relies on
        for (;;) {
            cups_job_t* jobs = nullptr;
            const int n =
                cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
            int open = 0;
            QStringList failed;
            for (int i = 0; i < n; ++i) {
                if (jobs[i].state < IPP_JSTATE_STOPPED) ++open;
                if (jobs[i].state == IPP_JSTATE_STOPPED || jobs[i].state == IPP_JSTATE_ABORTED ||
                    jobs[i].state == IPP_JSTATE_CANCELED)
                    failed.append(QString::number(jobs[i].id));
            }
            cupsFreeJobs(n, jobs);
            if (!failed.isEmpty()) {
                *error = QStringLiteral("jobs %1 did not print").arg(failed.join(u' ')) +
                         log(QStringLiteral("log/error_log"));
                return QString();
            }
            if (open == 0) break;
            if (deadline.hasExpired()) {
                *error = QStringLiteral("the queue still has %1 jobs").arg(open) +
                         log(QStringLiteral("log/error_log"));
                return QString();
            }
            QThread::msleep(100);
        }
        return QFile::exists(output(queue)) ? output(queue) : QString();
    }

  private:
    // The administration tools live in /usr/sbin, which a user's PATH may lack.
    static QString tool(const QString& name) {
        const QString found = QStandardPaths::findExecutable(name);
        return found.isEmpty() ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin")}) : found;
    }
    QString path(const char* sub) const { return dir_.filePath(QString::fromLatin1(sub)); }
    QString path(const QString& sub) const { return dir_.filePath(sub); }
    static QByteArray uri(const QString& queue) {
        char text[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, text, sizeof(text), "ipp", nullptr, "localhost", 0,
                         "/printers/%s", queue.toUtf8().constData());
        return QByteArray(text);
    }
    bool write(const char* sub, const QString& text) const {
        QFile f(path(sub));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
    }
    // The end of a log, for a failure message.
    QString log(const QString& sub) const {
        QFile f(path(sub));
        if (!f.open(QIODevice::ReadOnly)) return QString();
        return QStringLiteral("\n") + sub + QStringLiteral(":\n") +
               QString::fromLocal8Bit(f.readAll().right(3000));
    }

    // An 80 mm receipt printer that takes PDF: no margins of its own, the roll cut at a ticket's length
    // unless the job asks for the long page (or any length up to the roll's).
    static constexpr const char* kReceiptPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "FIS80.PPD"
*Manufacturer: "Test"
*Product: "(Receipt 80)"
*ModelName: "Receipt 80"
*ShortNickName: "Receipt 80"
*NickName: "Receipt 80 mm roll, PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*HWMargins: 0 0 0 0
*VariablePaperSize: True
*MaxMediaWidth: 226.77
*MaxMediaHeight: 100000
*NonUIOrderDependency: 100 AnySetup *CustomPageSize
*CustomPageSize True: "pop pop pop <</PageSize [ 5 -2 roll ] /ImagingBBox null>>setpagedevice"
*ParamCustomPageSize Width: 1 points 36 226.77
*ParamCustomPageSize Height: 2 points 36 100000
*ParamCustomPageSize Orientation: 3 int 0 0
*ParamCustomPageSize WidthOffset: 4 points 0 0
*ParamCustomPageSize HeightOffset: 5 points 0 0
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: X80MMY75MM
*PageSize X80MMY75MM/80 x 75 mm: "<</PageSize[226.77 212.6]/ImagingBBox null>>setpagedevice"
*PageSize X80MMY297MM/80 x 297 mm: "<</PageSize[226.77 841.89]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: X80MMY75MM
*PageRegion X80MMY75MM/80 x 75 mm: "<</PageSize[226.77 212.6]/ImagingBBox null>>setpagedevice"
*PageRegion X80MMY297MM/80 x 297 mm: "<</PageSize[226.77 841.89]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: X80MMY75MM
*ImageableArea X80MMY75MM/80 x 75 mm: "0 0 226.77 212.6"
*ImageableArea X80MMY297MM/80 x 297 mm: "0 0 226.77 841.89"
*DefaultPaperDimension: X80MMY75MM
*PaperDimension X80MMY75MM/80 x 75 mm: "226.77 212.6"
*PaperDimension X80MMY297MM/80 x 297 mm: "226.77 841.89"
*DefaultResolution: 203dpi
)ppd";

    QTemporaryDir dir_;
    QProcess cupsd_;
};
