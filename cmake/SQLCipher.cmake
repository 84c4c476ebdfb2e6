# SQLCipher 4 with FTS5, built in statically from the pinned amalgamation scripts/deps.sh fetches. Nothing
# else in the process may bring its own SQLite (libsqlite3, the distribution's libsqlcipher, Qt's SQLite
# driver): the symbols would clash.
set(PELLORIN_SQLCIPHER_DIR ${PROJECT_SOURCE_DIR}/third_party/sqlcipher CACHE PATH "SQLCipher amalgamation folder")
if(NOT EXISTS ${PELLORIN_SQLCIPHER_DIR}/sqlite3.c)
  message(FATAL_ERROR "No SQLCipher amalgamation in ${PELLORIN_SQLCIPHER_DIR}: run scripts/deps.sh")
endif()
find_package(Threads REQUIRED)
add_library(pl_sqlcipher STATIC ${PELLORIN_SQLCIPHER_DIR}/sqlite3.c)
target_include_directories(pl_sqlcipher SYSTEM PUBLIC ${PELLORIN_SQLCIPHER_DIR})
# The key functions are declared only with the codec switched on.
target_compile_definitions(pl_sqlcipher
  PUBLIC SQLITE_HAS_CODEC=1
  PRIVATE _GNU_SOURCE SQLCIPHER_CRYPTO_OPENSSL
          SQLITE_EXTRA_INIT=sqlcipher_extra_init SQLITE_EXTRA_SHUTDOWN=sqlcipher_extra_shutdown
          SQLITE_THREADSAFE=1 SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_TEMP_STORE=2 SQLITE_ENABLE_FTS5 SQLITE_ENABLE_COLUMN_METADATA
          SQLITE_OMIT_LOAD_EXTENSION)
# Third-party code: its warnings are not ours to fix.
target_compile_options(pl_sqlcipher PRIVATE -w -include stdint.h)
set_target_properties(pl_sqlcipher PROPERTIES AUTOMOC OFF)
target_link_libraries(pl_sqlcipher PUBLIC OpenSSL::Crypto Threads::Threads m)
