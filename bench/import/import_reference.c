/* The same work as the add-in's import of companies, with nothing of ours above the built-in SQLCipher:
 * the middle-dot export (Windows-1252, CR LF) read line by line, each line split, trimmed, put in upper
 * case and turned into UTF-8, and inserted into a new file of the add-in's format (SQLCipher 3's
 * settings, a raw key) with the add-in's table, indexes, collation and search index; the search index
 * filled per block of 5,000 lines in the block's transaction, its merges held back until the end. No
 * line is checked against the rows stored.
 *
 *   import_reference <new database> <import file>      (the raw key "x'...'" on standard input)
 */
#define _GNU_SOURCE  /* memmem */
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

/* A line has one field more than the table has columns, because one field is skipped. */
enum { kBlockLines = 5000, kFields = 28, kColumns = 27 };

/* The columns in the order of a line's fields; field 16 (the first picture path) is not stored. */
static const char* const kColumnNames[kColumns] = {
    "Vendor_Number", "Company_Name", "Address1", "Address2", "City", "State", "ZipCode", "Country", "Telephone",
    "AltPhone", "Fax", "Cell", "Pager", "WebSite", "EMail", "Notes", "Last_Update", "Last_By", "Logo_Path",
    "Category", "Rating", "xField1", "xField2", "xField3", "xField4", "xField5", "xField6"};
/* Column c is read from field kSourceField[c], both counted from 0. Index 15 is left out, so from
   there on the field is one ahead of the column: column 15, Notes, reads field 16. */
static const int kSourceField[kColumns] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                           16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
/* Positions in kColumnNames, not in the line: 15 is Notes and 21 is xField1, the first of the six
   columns that run to the end. */
enum { kNotesColumn = 15, kFirstAttribute = 21 };

/* The JETTEXT collation and jet_ucase must be registered before this runs. The CHECKs count
   characters, not bytes, and a value that is too long fails its insert, which ends the program.
   The search table is contentless, so it has to be given the text together with the rowid of its
   Listing row. */
static const char* const kSchema =
    "CREATE TABLE \"Listing\" ("
    "\"Vendor_Number\" VARCHAR(12) COLLATE JETTEXT CONSTRAINT \"Listing.Vendor_Number:size\" CHECK (length(\"Vendor_Number\") <= 12), "
    "\"Company_Name\" VARCHAR(75) COLLATE JETTEXT CONSTRAINT \"Listing.Company_Name:size\" CHECK (length(\"Company_Name\") <= 75), "
    "\"Address1\" VARCHAR(120) COLLATE JETTEXT CONSTRAINT \"Listing.Address1:size\" CHECK (length(\"Address1\") <= 120), "
    "\"Address2\" VARCHAR(120) COLLATE JETTEXT CONSTRAINT \"Listing.Address2:size\" CHECK (length(\"Address2\") <= 120), "
    "\"City\" VARCHAR(50) COLLATE JETTEXT CONSTRAINT \"Listing.City:size\" CHECK (length(\"City\") <= 50), "
    "\"State\" VARCHAR(50) COLLATE JETTEXT CONSTRAINT \"Listing.State:size\" CHECK (length(\"State\") <= 50), "
    "\"ZipCode\" VARCHAR(20) COLLATE JETTEXT CONSTRAINT \"Listing.ZipCode:size\" CHECK (length(\"ZipCode\") <= 20), "
    "\"Country\" VARCHAR(50) COLLATE JETTEXT CONSTRAINT \"Listing.Country:size\" CHECK (length(\"Country\") <= 50), "
    "\"WebSite\" VARCHAR(80) COLLATE JETTEXT CONSTRAINT \"Listing.WebSite:size\" CHECK (length(\"WebSite\") <= 80), "
    "\"EMail\" VARCHAR(80) COLLATE JETTEXT CONSTRAINT \"Listing.EMail:size\" CHECK (length(\"EMail\") <= 80), "
    "\"Telephone\" VARCHAR(30) COLLATE JETTEXT CONSTRAINT \"Listing.Telephone:size\" CHECK (length(\"Telephone\") <= 30), "
    "\"Fax\" VARCHAR(30) COLLATE JETTEXT CONSTRAINT \"Listing.Fax:size\" CHECK (length(\"Fax\") <= 30), "
    "\"Cell\" VARCHAR(30) COLLATE JETTEXT CONSTRAINT \"Listing.Cell:size\" CHECK (length(\"Cell\") <= 30), "
    "\"AltPhone\" VARCHAR(30) COLLATE JETTEXT CONSTRAINT \"Listing.AltPhone:size\" CHECK (length(\"AltPhone\") <= 30), "
    "\"Pager\" VARCHAR(30) COLLATE JETTEXT CONSTRAINT \"Listing.Pager:size\" CHECK (length(\"Pager\") <= 30), "
    "\"Notes\" LONGTEXT COLLATE JETTEXT, "
    "\"Last_Update\" VARCHAR(30) COLLATE JETTEXT CONSTRAINT \"Listing.Last_Update:size\" CHECK (length(\"Last_Update\") <= 30), "
    "\"Last_By\" VARCHAR(30) COLLATE JETTEXT CONSTRAINT \"Listing.Last_By:size\" CHECK (length(\"Last_By\") <= 30), "
    "\"Logo_Path\" VARCHAR(255) COLLATE JETTEXT CONSTRAINT \"Listing.Logo_Path:size\" CHECK (length(\"Logo_Path\") <= 255), "
    "\"Category\" VARCHAR(35) COLLATE JETTEXT CONSTRAINT \"Listing.Category:size\" CHECK (length(\"Category\") <= 35), "
    "\"xField1\" VARCHAR(255) COLLATE JETTEXT CONSTRAINT \"Listing.xField1:size\" CHECK (length(\"xField1\") <= 255), "
    "\"xField2\" VARCHAR(255) COLLATE JETTEXT CONSTRAINT \"Listing.xField2:size\" CHECK (length(\"xField2\") <= 255), "
    "\"xField3\" VARCHAR(255) COLLATE JETTEXT CONSTRAINT \"Listing.xField3:size\" CHECK (length(\"xField3\") <= 255), "
    "\"xField4\" VARCHAR(255) COLLATE JETTEXT CONSTRAINT \"Listing.xField4:size\" CHECK (length(\"xField4\") <= 255), "
    "\"xField5\" VARCHAR(255) COLLATE JETTEXT CONSTRAINT \"Listing.xField5:size\" CHECK (length(\"xField5\") <= 255), "
    "\"xField6\" VARCHAR(255) COLLATE JETTEXT CONSTRAINT \"Listing.xField6:size\" CHECK (length(\"xField6\") <= 255), "
    "\"Rating\" VARCHAR(1) COLLATE JETTEXT CONSTRAINT \"Listing.Rating:size\" CHECK (length(\"Rating\") <= 1));"
    "CREATE INDEX Listing_Vendor_Number ON Listing (Vendor_Number);"
    "CREATE INDEX Listing_Company_Name ON Listing (Company_Name, Vendor_Number);"
    "CREATE INDEX Listing_Category ON Listing (Category, Company_Name, Vendor_Number);"
    "CREATE VIRTUAL TABLE \"Listing_search\" USING fts5(\"Vendor_Number\", \"Company_Name\", \"Address1\", \"Address2\", "
    "\"City\", \"State\", \"ZipCode\", \"Country\", \"WebSite\", \"EMail\", \"Telephone\", \"Fax\", \"Cell\", \"AltPhone\", "
    "\"Pager\", \"Notes\", \"Logo_Path\", content='', contentless_delete=1, detail=none, "
    "tokenize='trigram case_sensitive 1');"
    "INSERT INTO \"Listing_search\"(\"Listing_search\", rank) VALUES ('automerge', 16);"
    "CREATE INDEX Listing_search_code ON Listing (jet_ucase(Vendor_Number));";

/* The order must match the jet_ucase list in kIndexBlock, since INSERT ... SELECT pairs columns by
   position. */
#define SEARCHED                                                                                                 \
    "\"Vendor_Number\", \"Company_Name\", \"Address1\", \"Address2\", \"City\", \"State\", \"ZipCode\", \"Country\", " \
    "\"WebSite\", \"EMail\", \"Telephone\", \"Fax\", \"Cell\", \"AltPhone\", \"Pager\", \"Notes\", \"Logo_Path\""
/* ?1 is the rowid of the block's first row. Rowids grow as rows are appended, so the condition
   picks just the current block. The text goes in folded because the tokenizer is case sensitive. */
static const char* const kIndexBlock =
    "INSERT INTO \"Listing_search\"(rowid, " SEARCHED ") SELECT rowid, jet_ucase(\"Vendor_Number\"), "
    "jet_ucase(\"Company_Name\"), jet_ucase(\"Address1\"), jet_ucase(\"Address2\"), jet_ucase(\"City\"), "
    "jet_ucase(\"State\"), jet_ucase(\"ZipCode\"), jet_ucase(\"Country\"), jet_ucase(\"WebSite\"), jet_ucase(\"EMail\"), "
    "jet_ucase(\"Telephone\"), jet_ucase(\"Fax\"), jet_ucase(\"Cell\"), jet_ucase(\"AltPhone\"), jet_ucase(\"Pager\"), "
    "jet_ucase(\"Notes\"), jet_ucase(\"Logo_Path\") FROM \"Listing\" WHERE rowid >= ?1";

/* ---- text ------------------------------------------------------------------------------------------ */

/* Windows-1252's characters at 0x80-0x9F; the five bytes it leaves out stand for themselves. */
static const unsigned short kHigh[32] = {
    0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F,
    0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};

/* Upper case for the letters the code page has in both cases. */
static unsigned fold(unsigned c)
{
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? c - 0x20 : c;
    /* In this range a small letter lies 0x20 above its capital: 0xE9 becomes 0xC9. 0xF7 is the
       division sign, and subtracting would turn it into the multiplication sign. */
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    /* These pairs do not follow the 0x20 distance; the capital of 0xFF even lies outside Latin-1. */
    switch (c) {
    case 0x161: return 0x160;
    case 0x153: return 0x152;
    case 0x17E: return 0x17D;
    case 0xFF: return 0x178;
    default: return c;
    }
}

/* Writes one to three bytes without a terminator and returns their number, which covers code
   points up to 0xFFFF. 0x20AC gives E2 82 AC. */
static int putUtf8(unsigned c, char* out)
{
    if (c < 0x80) { out[0] = (char)c; return 1; }
    if (c < 0x800) { out[0] = (char)(0xC0 | c >> 6); out[1] = (char)(0x80 | (c & 0x3F)); return 2; }
    out[0] = (char)(0xE0 | c >> 12); out[1] = (char)(0x80 | (c >> 6 & 0x3F)); out[2] = (char)(0x80 | (c & 0x3F));
    return 3;
}

/* Each byte's character in UTF-8, as it is and in upper case. */
static char plain[256][4], upper[256][4];
/* convert copies a whole four-byte cell and then advances by the length held here. */
static int plainLen[256], upperLen[256];

/* Must run before the first convert, because until then all lengths are 0 and every field would
   come out empty. */
static void buildTables(void)
{
    for (unsigned b = 0; b < 256; ++b) {
        /* Outside 0x80-0x9F the byte is its own code point. Byte 0x9A maps to 0x161, and its
           upper-case cell gets 0x160. */
        const unsigned c = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b;
        plainLen[b] = putUtf8(c, plain[b]);
        upperLen[b] = putUtf8(fold(c), upper[b]);
    }
}

/* Decodes the character at *i and moves *i past it. It advances by at least one byte, so the
   callers' loops end on malformed text too; *i must be below n on entry. */
static unsigned nextCodePoint(const unsigned char* s, int n, int* i)
{
    const unsigned b0 = s[*i];
    int extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : 0;
    /* ASCII, a stray continuation byte and a sequence cut off by the end of the text are each
       taken as a single byte with its own value. */
    if (b0 < 0x80 || !extra || *i + extra >= n) {
        ++*i;
        return b0;
    }
    /* The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three following
       bytes. C3 A9 gives 3 << 6 | 0x29, which is 0xE9. */
    unsigned c = b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k)
        c = c << 6 | (s[*i + k] & 0x3F);
    *i += extra + 1;
    return c;
}

/* jet_ucase: the same folding over UTF-8. */
static void ucase(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    (void)argc;
    /* With no result set, SQLite returns NULL, so NULL stays NULL. */
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    /* The text is fetched before its length, because the byte count then refers to the UTF-8 form. */
    const unsigned char* s = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    /* The extra byte keeps the request above zero for an empty text; sqlite3_malloc(0) returns
       NULL, and a NULL pointer would make the result NULL instead of an empty string. */
    char* out = sqlite3_malloc(n + 1);
    int o = 0;
    for (int i = 0; i < n;) {
        if (s[i] < 0x80) {
            out[o++] = (char)(s[i] >= 'a' && s[i] <= 'z' ? s[i] - 0x20 : s[i]);
            ++i;
            continue;
        }
        const int at = i;
        const unsigned c = nextCodePoint(s, n, &i), f = fold(c);
        /* An unchanged character keeps its original bytes. The second test does the same for a
           pair on either side of 0x800, where the UTF-8 lengths differ; fold's present pairs all
           lie below it. */
        if (f == c || (f < 0x800) != (c < 0x800)) {
            memcpy(out + o, s + at, (size_t)(i - at));
            o += i - at;
        } else {
            o += putUtf8(f, out + o);
        }
    }
    /* SQLite takes over the buffer and frees it with sqlite3_free, so it must come from
       sqlite3_malloc. */
    sqlite3_result_text(ctx, out, o, sqlite3_free);
}

/* The collation: symbols before digits before letters, without regard to case; hyphens and apostrophes
 * weigh nothing and decide only between texts otherwise equal. */
static unsigned weight(unsigned c)
{
    /* The position in this string is the sorting rank, so a blank comes first among these symbols
       and > last. */
    static const char symbols[] = " !\"#$%&()*,./:;?@[\\]^_`{|}~+<=>";
    c = fold(c);
    /* Zero is reserved for characters that collate skips. The other weights carry a class in the
       top byte (1 symbols, 2 digits, 3 letters) and so cannot be zero. */
    if (c == '-' || c == '\'')
        return 0;
    if (c >= '0' && c <= '9')
        return 2u << 24 | (c - '0');
    if (c >= 'A' && c <= 'Z')
        return 3u << 24 | c;
    if (c < 0x80) {
        /* strchr would find the string's terminator for 0, hence the test. A character not listed
           keeps its code, below 0x80, and sorts before the listed symbols. */
        const char* at = c ? strchr(symbols, (int)c) : NULL;
        return 1u << 24 | (at ? 0x80 + (unsigned)(at - symbols) : c);
    }
    /* The added 0x10000 puts every character beyond ASCII after Z. */
    return 3u << 24 | (0x10000 + c);
}

/* Compares by weight first and by the marks' positions second. COOP and CO-OP tie in the first
   pass; the second puts COOP first because it has no mark. SQLite passes lengths in bytes, and the
   indexes depend on this order, so a change here makes existing index contents invalid. */
static int collate(void* unused, int na, const void* va, int nb, const void* vb)
{
    (void)unused;
    if (na == nb && memcmp(va, vb, (size_t)na) == 0)
        return 0;
    const unsigned char *a = va, *b = vb;
    int i = 0, j = 0;
    for (;;) {
        unsigned wa = 0, wb = 0;
        /* Skips weightless characters. wa stays 0 just when the text has run out, and the same
           goes for wb below. */
        while (i < na && !(wa = weight(nextCodePoint(a, na, &i)))) {
        }
        while (j < nb && !(wb = weight(nextCodePoint(b, nb, &j)))) {
        }
        /* The text that runs out first sorts first: ACME comes before ACME 2. */
        if (!wa || !wb) {
            if (wa || wb)
                return wa ? 1 : -1;
            break;
        }
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    /* where the hyphens and apostrophes stand */
    for (i = 0, j = 0;;) {
        while (i < na && a[i] != '-' && a[i] != '\'')
            ++i;
        while (j < nb && b[j] != '-' && b[j] != '\'')
            ++j;
        /* The text with no further mark sorts first; if neither has one, they are equal, as with
           acme and ACME. */
        if (i >= na || j >= nb)
            return i >= na ? (j >= nb ? 0 : -1) : 1;
        /* The earlier mark sorts first: A-BC, with its mark at 1, comes before AB-C, with its mark
           at 2. */
        if (i != j)
            return i < j ? -1 : 1;
        if (a[i] != b[j])
            return a[i] == '\'' ? -1 : 1;
        ++i, ++j;
    }
}

/* ---- the load -------------------------------------------------------------------------------------- */

static sqlite3* db;

/* SQLITE_DONE and SQLITE_ROW are a step's normal results. Anything else ends the program, and a
   block not yet committed is lost. */
static void check(int rc, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        fprintf(stderr, "import_reference: %s: %s\n", what, sqlite3_errmsg(db));
        exit(1);
    }
}

/* sqlite3_exec runs each statement in the string and stops at the first error, so kSchema can be
   passed whole. */
static void run(const char* sql) { check(sqlite3_exec(db, sql, NULL, NULL, NULL), sql); }

/* A field trimmed of blanks, in UTF-8: upper case, or as it is with plus-minus signs as line breaks. */
static int convert(const unsigned char* p, const unsigned char* end, int notes, char* out)
{
    /* Just the blank is trimmed, so tabs stay. A field of nothing but blanks gives length 0. */
    while (p < end && *p == ' ')
        ++p;
    while (end > p && end[-1] == ' ')
        --end;
    int o = 0;
    for (; p < end; ++p) {
        if (notes && *p == 0xB1) {
            out[o++] = '\r';
            out[o++] = '\n';
        } else if (notes) {
            /* The copy has a fixed size; the next character overwrites the surplus. After the last
               one up to three bytes beyond the returned length may be touched, so out needs slack. */
            memcpy(out + o, plain[*p], 4);
            o += plainLen[*p];
        } else {
            memcpy(out + o, upper[*p], 4);
            o += upperLen[*p];
        }
    }
    return o;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: import_reference <new database> <import file>  (raw key on standard input)\n");
        return 2;
    }
    char key[256];
    if (!fgets(key, sizeof key, stdin))
        return 2;
    /* The key is passed on by its length, so a line end left on it would become part of it. */
    key[strcspn(key, "\r\n")] = 0;
    buildTables();

    const int fd = open(argv[2], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        perror(argv[2]);
        return 1;
    }
    const size_t size = (size_t)st.st_size;
    /* mmap refuses a length of 0. An empty file leaves the pointer NULL, the loop below is
       skipped, and the database is created with its tables but no rows. */
    const unsigned char* file = size ? mmap(NULL, size, PROT_READ, MAP_PRIVATE, fd, 0) : NULL;
    if (size && file == MAP_FAILED) {
        perror(argv[2]);
        return 1;
    }

    /* SQLCipher 3's format, as the add-in writes its files */
    sqlite3* probe;
    sqlite3_open(":memory:", &probe);
    sqlite3_exec(probe, "PRAGMA cipher_default_compatibility = 3", NULL, NULL, NULL);
    sqlite3_close(probe);
    check(sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, NULL), "open");
    /* The key must be set before any statement reads or writes the file. */
    check(sqlite3_key_v2(db, "main", key, (int)strlen(key)), "key");
    /* Both registrations come before kSchema, which names them. SQLite accepts a function in an
       index expression if it is marked deterministic. */
    sqlite3_create_collation(db, "JETTEXT", SQLITE_UTF8, NULL, collate);
    sqlite3_create_function(db, "jet_ucase", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, NULL, ucase, NULL, NULL);
    /* A negative size is counted in KiB, so this is 16 MiB. */
    run("PRAGMA cache_size = -16384");
    run(kSchema);

    /* The columns are named because the table declares them in another order than the line has
       them. Parameter c + 1 belongs to kColumnNames[c]. */
    char sql[2048];
    int n = snprintf(sql, sizeof sql, "INSERT INTO Listing (");
    for (int c = 0; c < kColumns; ++c)
        n += snprintf(sql + n, sizeof sql - (size_t)n, "%s\"%s\"", c ? ", " : "", kColumnNames[c]);
    n += snprintf(sql + n, sizeof sql - (size_t)n, ") VALUES (");
    for (int c = 0; c < kColumns; ++c)
        n += snprintf(sql + n, sizeof sql - (size_t)n, "%s?", c ? ", " : "");
    snprintf(sql + n, sizeof sql - (size_t)n, ")");
    sqlite3_stmt *insert, *index, *hold, *release, *merge;
    /* Preparing resolves table and function names, so it has to follow the schema. */
    check(sqlite3_prepare_v2(db, sql, -1, &insert, NULL), sql);
    check(sqlite3_prepare_v2(db, kIndexBlock, -1, &index, NULL), kIndexBlock);
    check(sqlite3_prepare_v2(db, "INSERT INTO \"Listing_search\"(\"Listing_search\", rank) VALUES ('automerge', 0)", -1, &hold, NULL), "hold");
    check(sqlite3_prepare_v2(db, "INSERT INTO \"Listing_search\"(\"Listing_search\", rank) VALUES ('automerge', 16)", -1, &release, NULL), "release");
    check(sqlite3_prepare_v2(db, "INSERT INTO \"Listing_search\"(\"Listing_search\", rank) VALUES ('merge', 500)", -1, &merge, NULL), "merge");

    size_t room = 1 << 16;
    char* values = malloc(room);
    const unsigned char* p = file;
    const unsigned char* const end = file + size;
    long lines = 0, inBlock = 0;
    sqlite3_int64 first = 0;
    while (p && p < end) {
        /* Just CR LF ends a line; a lone LF stays in its field. A last line without CR LF ends
           with the file. */
        const unsigned char* eol = memmem(p, (size_t)(end - p), "\r\n", 2);
        if (!eol)
            eol = end;
        const unsigned char* field[kFields + 1];
        int count = 0;
        field[count++] = p;
        /* Splitting stops at 28 fields, so any further middle dot stays in the last one. A line
           with fewer fields is counted but not stored. */
        for (const unsigned char* q = p; q < eol && count < kFields; ++q)
            if (*q == 0xB7)
                field[count++] = q + 1;
        ++lines;
        /* A byte becomes at most three in UTF-8, and the addition leaves slack for convert's
           four-byte copies. A line of 30,000 bytes asks for 90,027 and outgrows the initial
           65,536. The old contents are not needed, since each row is written and bound afresh. */
        if ((size_t)(eol - p) * 3 + kColumns > room) {
            room = (size_t)(eol - p) * 3 + kColumns;
            values = realloc(values, room);
        }
        if (count == kFields) {
            /* Stands in for the start of a next field, so that field[f + 1] - 1 is the end of the
               last field as well. */
            field[kFields] = eol + 1;
            /* The transaction opens with the block's first stored row; a block without one opens
               none. */
            if (!inBlock++)
                run("BEGIN EXCLUSIVE");
            int o = 0;
            for (int c = 0; c < kColumns; ++c) {
                const int f = kSourceField[c];
                /* The row's fields lie one after another in values. They are bound as
                   SQLITE_STATIC, so the buffer must stay untouched until the step below. */
                const int len = convert(field[f], field[f + 1] - 1, c == kNotesColumn, values + o);
                /* An empty xField is stored as one blank; the other columns take an empty string,
                   not NULL. */
                if (len == 0 && c >= kFirstAttribute)
                    sqlite3_bind_text(insert, c + 1, " ", 1, SQLITE_STATIC);
                else
                    sqlite3_bind_text(insert, c + 1, values + o, len, SQLITE_STATIC);
                o += len;
            }
            check(sqlite3_step(insert), "insert");
            /* A statement must be reset before its parameters can be bound again. */
            sqlite3_reset(insert);
            if (inBlock == 1)
                first = sqlite3_last_insert_rowid(db);
        }
        /* After a last line without CR LF this lies beyond end, which is why the tests use < and
           >= rather than equality. */
        p = eol + 2;
        /* Blocks are cut by lines read, not rows stored: 12,000 lines commit after 5,000, 10,000
           and 12,000. The test stands outside the field check, so a short last line still closes
           the open block. */
        if (inBlock && (lines % kBlockLines == 0 || p >= end)) {
            /* the block's rows into the search index, its part written out without merging */
            check(sqlite3_step(hold), "hold");
            sqlite3_reset(hold);
            sqlite3_bind_int64(index, 1, first);
            check(sqlite3_step(index), "index");
            sqlite3_reset(index);
            /* The automerge setting is stored in the index itself. Restoring it before the COMMIT
               means that the file never keeps the held-back value. */
            check(sqlite3_step(release), "release");
            sqlite3_reset(release);
            run("COMMIT");
            inBlock = 0;
        }
    }
    /* one merge of the parts at the end */
    run("BEGIN EXCLUSIVE");
    for (;;) {
        const int before = sqlite3_total_changes(db);
        check(sqlite3_step(merge), "merge");
        sqlite3_reset(merge);
        /* The INSERT counts as one change even when there was nothing to merge, so a difference
           below 2 means that the work is done. */
        if (sqlite3_total_changes(db) - before < 2)
            break;
    }
    run("COMMIT");
    /* sqlite3_close refuses with SQLITE_BUSY while prepared statements remain, and check would
       turn that into a failure. */
    sqlite3_finalize(insert);
    sqlite3_finalize(index);
    sqlite3_finalize(hold);
    sqlite3_finalize(release);
    sqlite3_finalize(merge);
    free(values);
    check(sqlite3_close(db), "close");
    printf("%ld lines\n", lines);
    return 0;
}
