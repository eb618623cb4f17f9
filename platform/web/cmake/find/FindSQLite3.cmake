quorvel_web_import(SQLite::SQLite3 libsqlite3.a)
set(SQLite3_FOUND TRUE)
