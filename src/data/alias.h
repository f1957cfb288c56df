#pragma once

#include <QString>

namespace simat {

// Which database the alias VUM names.
struct DatabaseAlias {
    enum class Engine { SQLite, PostgreSQL };
    Engine engine = Engine::SQLite;
    QString definition; // the text the alias was read from
    QString filePath;   // SQLite
    QString host;       // PostgreSQL; empty: the service's or libpq's default
    int port = -1;      // -1: the service's or libpq's default
    QString userName;   // empty: the service's or the login name
    QString password;   // empty: the service's or the one in ~/.pgpass
    QString databaseName;
    // libpq's own keywords from the alias's query, e.g. "service='centre' sslmode='require'".
    QString connectOptions;
};

// Reads VUM from SIMAT_ALIAS_VUM, else from the line "VUM=..." of aliases.conf in the user's
// configuration folder or in /etc/simat, else names the embedded simat.db in the data folder.
DatabaseAlias resolveVumAlias();

// "sqlite:/path/file.db", "postgresql://user:password@host:port/dbname" (any part but the host
// and the database may be left to libpq's defaults and ~/.pgpass), or a libpq service with any
// of these: "postgresql:///dbname?service=centre", "postgresql://?service=centre"; throws Error.
DatabaseAlias parseAlias(const QString &definition);

QString defaultEmbeddedDatabasePath();

// The text with every password an alias could carry into it shown as "****": that of a
// postgresql URL ("postgresql://centre:****@host/simat") and the value of a password keyword
// ("?password=****", "password=****"). Every message goes through it.
QString withoutPasswords(const QString &text);

// The definition that parseAlias() reads back as this alias: "sqlite:" and the file's path, or a
// postgresql URL whose user name, password and database name are percent-encoded. The libpq
// keywords of connectOptions are not written. Throws Error when no alias line can hold it.
QString formatAlias(const DatabaseAlias &alias);

// The user's own alias file, in the user's configuration folder.
QString userAliasFile();

// Whether SIMAT_ALIAS_VUM defines VUM, ahead of every alias file.
bool vumDefinedByEnvironment();

// Puts "VUM=" and the definition into the user's alias file, in place of its VUM line, keeping
// every other line. The file is replaced whole, never half-written, and is readable by its owner
// only, since the definition may carry a password. Throws Error.
void saveVumAlias(const QString &definition);

} // namespace simat
