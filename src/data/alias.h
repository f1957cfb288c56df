#pragma once

#include <QString>

namespace simat {

// Which database the alias VUM names.
struct DatabaseAlias {
    enum class Engine { SQLite, PostgreSQL };
    Engine engine = Engine::SQLite;
    QString definition; // the text the alias was read from
    QString filePath;   // SQLite
    QString host;       // PostgreSQL
    int port = 5432;
    QString userName;
    QString password;
    QString databaseName;
};

// Reads VUM from SIMAT_ALIAS_VUM, else from the line "VUM=..." of aliases.conf in the user's
// configuration folder or in /etc/simat, else names the embedded simat.db in the data folder.
DatabaseAlias resolveVumAlias();

// "sqlite:/path/file.db" or "postgresql://user:password@host:port/dbname"; throws Error.
DatabaseAlias parseAlias(const QString &definition);

QString defaultEmbeddedDatabasePath();

} // namespace simat
