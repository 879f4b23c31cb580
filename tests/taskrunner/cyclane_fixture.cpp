/*
 * Each test gets a fresh working folder, a private home and a loopback SMTP server, which SetUp
 * starts. Helpers seed that state before a run: registry mail settings, customer records, a mail
 * list and files in Temp. RunProgram then launches the program under test as a child process in
 * the working folder. Read-only helpers inspect what the run left behind, such as Temp contents,
 * the sent log, SQLite table files and INI entries. Registry writes happen under the home's
 * environment, and customer inserts happen with the working folder made current.
 */
#include "tests/taskrunner/cyclane_fixture.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dictionary/dictionary.h"
#include "platform/registry.h"

namespace cyclane_test {

namespace fs = std::filesystem;

// Each path is the build-defined macro for that program, returned as-is.
std::string CyclanePath() {
    return CYCLANE_PROGRAM;
}
std::string CyclaneWithUserPath() {
    return CYCLANE_WITH_USER_PROGRAM;
}
std::string CyclaneWithoutRunPathPath() {
    return CYCLANE_WITHOUT_RUNPATH_PROGRAM;
}

namespace {

// The registry key under the current user into which StoreSetting writes every value.
constexpr const char* kSettingsKey = "SOFTWARE\\Ombrisoft\\Kestrom";

// Makes `folder` the working folder for the life of the object.
class InFolder {
public:
    // The previous folder is captured before switching, and the destructor switches back to it, so
    // the change is undone on every exit from the scope.
    explicit InFolder(const std::string& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~InFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

class Database {
public:
    explicit Database(const std::string& path) {
        // On failure the handle is closed and nulled, so Query reports std::nullopt instead of
        // using a half-open connection.
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The rows of a query, each row's columns joined with "|"; rows joined with "\n".
    std::optional<std::string> Query(const std::string& sql) const {
        if (!db_) return std::nullopt;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return std::nullopt;
        std::string rows;
        // A step that does not yield a row ends the loop and keeps rows already read. Rows (1,"a")
        // and (2,NULL) give "1|a\n2|", since NULL columns become empty text.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            if (!rows.empty()) rows += "\n";
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                if (i) rows += "|";
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                rows += text ? text : "";
            }
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

// A failed server start aborts SetUp with the server's error. Temp is created up front because
// TempFiles iterates it.
void CyclaneFixture::SetUp() {
    ASSERT_TRUE(server_.Start()) << server_.Error();
    fs::create_directories(TempFolder());
    sent_log_ = home_.Root() + "/sent.log";
}

void CyclaneFixture::StoreSetting(const std::string& name, const std::string& text) {
    // While this object lives, the home's environment is in effect, so the registry layer writes
    // into the fixture's home.
    test_support::EnvironmentOverride here(home_.Environment());
    const auto key =
        platform::registry::CreateKey(platform::registry::Root::CurrentUser, kSettingsKey);
    ASSERT_TRUE(key);
    ASSERT_EQ(key->SetValue(name, platform::registry::REG_SZ, text.c_str(),
                            static_cast<uint32_t>(text.size() + 1)),
              platform::registry::ERROR_SUCCESS);
}

void CyclaneFixture::StoreMailSettings(bool error_display) {
    StoreSetting("RemoteServer", "127.0.0.1");
    // Numbers are stored as text with a leading space: port 2525 becomes " 2525".
    StoreSetting("RemotePort", " " + std::to_string(server_.Port()));
    StoreSetting("From", "billing@tallyvane-test.example");
    StoreSetting("SentLogFile", sent_log_);
    StoreSetting("MailErrorDisplay", error_display ? " 1" : " 0");
}

void CyclaneFixture::AddCustomers(int count) {
    // The dictionary's table files are opened relative to the current folder, so the working
    // folder is made current until the function returns.
    InFolder here(work_.Path());
    GLOBALERRORS.INIT(GLOBALERRORSTATUS);
    DCTINIT();
    ASSERT_EQ(RELATE_CUSTOMER->OPEN(), Level::Benign);
    for (int i = 1; i <= count; ++i) {
        ASSERT_EQ(ACCESS_CUSTOMER->PRIMERECORD(), Level::Benign);
        CUS.COMPANY = "Customer " + std::to_string(i);
        CUS.EMAIL = "customer" + std::to_string(i) + "@shop.example";
        CUS.ACTIVE = "Yes";
        CUS.STATTYPE = "EMail";
        CUS_CUSNOTES = "notes of customer " + std::to_string(i);
        ASSERT_EQ(ACCESS_CUSTOMER->INSERT(), Level::Benign);
    }
    RELATE_CUSTOMER->CLOSE();
    DCTKILL();
}

void CyclaneFixture::WriteMailList(const std::string& name, const std::vector<ListMail>& mails) {
    std::string bytes;
    for (const ListMail& mail : mails) {
        // One CRLF-terminated line per mail, with seven quoted fields in ListMail order. A mail
        // with only recipient "a@b" gives "","a@b","","","","","".
        bytes += Quoted(mail.sender) + "," + Quoted(mail.recipient) + "," + Quoted(mail.copy) +
                 "," + Quoted(mail.blind_copy) + "," + Quoted(mail.subject) + "," +
                 Quoted(mail.body) + "," + Quoted(mail.attachments) + "\r\n";
    }
    ASSERT_TRUE(test_support::WriteFile(work_.Join(name), bytes));
}

std::string CyclaneFixture::WriteTempFile(const std::string& name, const std::string& content) {
    const std::string path = TempFolder() + "/" + name;
    // EXPECT rather than ASSERT, so a failed write is recorded but the path is still returned.
    EXPECT_TRUE(test_support::WriteFile(path, content));
    return path;
}

test_support::ChildResult CyclaneFixture::RunProgram(const std::string& program,
                                                     const std::vector<std::string>& arguments,
                                                     const std::vector<std::string>& environment) {
    // argv[0] is the program itself. The child gets the home's environment, the offscreen Qt
    // setting and then the caller's extras, with a 60 s timeout.
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    test_support::ChildOptions options;
    options.environment = home_.Environment();
    options.environment.push_back("QT_QPA_PLATFORM=offscreen");
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    options.working_folder = work_.Path();
    options.timeout_ms = 60000;
    return test_support::RunChild(argv, options);
}

std::vector<std::string> CyclaneFixture::TempFiles() const {
    std::vector<std::string> names;
    // Names are sorted so comparisons do not depend on directory order.
    for (const auto& entry : fs::directory_iterator(TempFolder()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<test_support::SentLogRecord> CyclaneFixture::SentLog() const {
    return test_support::ReadSentLog(sent_log_);
}

std::string CyclaneFixture::IntegrityOf(const std::string& table_file) const {
    // The temporary Database lives until the end of the full expression. An unopenable file yields
    // "cannot be opened".
    return Database(work_.Join(table_file))
        .Query("PRAGMA integrity_check")
        .value_or("cannot be opened");
}

std::string CyclaneFixture::TableDigest(const std::string& table_file) const {
    // One "id|HEX" line per record in id order, for example "1|0A0B". The result is empty if the
    // file cannot be read.
    return Database(work_.Join(table_file))
        .Query("SELECT id, hex(rec) FROM records ORDER BY id")
        .value_or("");
}

int64_t CyclaneFixture::RecordCount(const std::string& table_file) const {
    const auto count = Database(work_.Join(table_file)).Query("SELECT count(*) FROM records");
    // Returns -1 when the file cannot be opened or queried.
    return count ? std::stoll(*count) : -1;
}

std::optional<std::string> CyclaneFixture::IniEntry(const std::string& section,
                                                    const std::string& entry) const {
    // A missing INI file reads as empty, so every lookup returns std::nullopt.
    std::istringstream lines(
        test_support::ReadFile(home_.ConfigHome() + "/Cyclane.INI").value_or(""));
    std::string line, current;
    while (std::getline(lines, line)) {
        // Trailing CR is stripped so CRLF files match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // "[Main]" sets the current section to "Main".
            current = line.substr(1, line.find(']') - 1);
        } else if (current == section && line.rfind(entry + "=", 0) == 0) {
            return line.substr(entry.size() + 1);
        }
    }
    return std::nullopt;
}

void CyclaneFixture::WriteIni(const std::string& text) {
    ASSERT_TRUE(test_support::WriteFile(home_.ConfigHome() + "/Cyclane.INI", text));
}

std::map<std::string, std::string> UserFindings(const std::string& out) {
    std::map<std::string, std::string> findings;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // "box 2 title=Error" maps key "2 title" to "Error". Control lines split at the first '=',
        // giving keys like "1 control ?PROGRESS:CANCEL".
        if (line.rfind("box ", 0) != 0) continue;
        const size_t space = line.find(' ', 4);
        const size_t equals = line.find('=');
        if (space == std::string::npos || equals == std::string::npos) continue;
        findings[line.substr(4, space - 4) + " " + line.substr(space + 1, equals - space - 1)] =
            line.substr(equals + 1);
    }
    return findings;
}

const test_support::ReceivedMail* MailTo(const std::vector<test_support::ReceivedMail>& mails,
                                         const std::string& recipient) {
    for (const auto& mail : mails) {
        // Returns the first mail whose envelope recipients include an exact match.
        if (std::find(mail.rcpt_tos.begin(), mail.rcpt_tos.end(), recipient) != mail.rcpt_tos.end())
            return &mail;
    }
    return nullptr;
}

}  // namespace cyclane_test
