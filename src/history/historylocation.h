#pragma once
// Where the visit history lives: an SQLite file on this PC (the default, nothing to set up) or
// a PostgreSQL server that several PCs share, named by a URL. The URL comes from the command
// line, the environment (QUILO_HISTORY) or the settings, in that order; recording can be
// switched off in the settings ([History] record=false) or per run (--no-history).

#include <QString>

namespace Quilo {

inline constexpr char kHistoryEnvironment[] = "QUILO_HISTORY";

struct HistoryLocation
{
    enum class Kind { Invalid, SQLite, PostgreSQL };
    Kind kind = Kind::Invalid;
    QString path;       // SQLite: the file
    QString host;       // PostgreSQL: host name, address, or a folder holding its socket
    int port = 5432;
    QString database;
    QString user;
    QString password;
    QString options;    // connect options for the driver ("sslmode=require;connect_timeout=5")
    QString shown;      // the location as messages show it: never the password
    QString target;     // the history this names, without password or connect options: the
                        // outbox keeps it with each visit, and sends the visit there only
    QString given;      // as given, password and all: for the settings only
    QString error;      // why the text names no usable store (kind Invalid)

    bool valid() const { return kind != Kind::Invalid; }
    bool remote() const { return kind == Kind::PostgreSQL; }
};

// postgresql://user:password@host:port/database[?sslmode=...&connect_timeout=N&host=/socket/dir],
// postgres://..., sqlite:///path/file, file:///path, or a plain absolute path of an SQLite file.
HistoryLocation ParseHistoryLocation(const QString &text);

// `text` with every password a history URL in it may hold taken out, however the URL was
// written (user:password@host with or without "//", ?password=..., percent-encoded), and the
// password of `location` wherever it appears: for messages, logs and the outbox.
QString WithoutPassword(const QString &text, const HistoryLocation &location = {});

// The SQLite file used when nothing else is named; the window and the command line share it,
// and it holds the outbox of visits that a server has not taken yet.
QString DefaultHistoryFile();
HistoryLocation DefaultHistoryLocation();

struct HistoryChoice
{
    bool record = true;         // record visits automatically
    HistoryLocation location;
    QString from;               // "--history", "QUILO_HISTORY", "settings" or "default"
};

// The store to use: `optionUrl` (empty: none given) wins over the environment, which wins over
// the settings; `noHistory` turns recording off for this run.
HistoryChoice ChooseHistory(const QString &optionUrl = {}, bool noHistory = false);

// The settings the window's History view changes.
void SaveHistorySettings(bool record, const QString &url);

} // namespace Quilo
