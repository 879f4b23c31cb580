// Real messages (tests/data/mailbox/*.eml) through the real library: each loaded from a Dovecot
// mailbox on loopback, then from its own file, then from the file that KSMAILEXPORT wrote of the
// server's copy. All three loads give the same body texts, attachment names and saved files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/mail/probe_runner.h"
#include "tests/support/dovecot_server.h"
#include "tests/support/file_holder.h"
#include "tests/support/temp_home.h"

namespace {

using Strings = std::vector<std::string>;
using Files = std::vector<std::pair<std::string, std::string>>;

// Joins a fixture name onto the folder that the MAILBOX_FIXTURES macro names, so "invoice.pdf"
// becomes that folder plus "/invoice.pdf".
std::string Fixture(const std::string& name) {
    return std::string(MAILBOX_FIXTURES) + "/" + name;
}

// A fixture that can't be read yields the text "missing fixture <name>" instead of no value, so
// any comparison that uses it fails with a message naming the file.
std::string FixtureBytes(const std::string& name) {
    return test_support::ReadFile(Fixture(name)).value_or("missing fixture " + name);
}

// One fixture's expectations, checked after each of its three loads. subject keeps the space after
// the colon because the getter returns the field's text as it stands. names holds the attachment
// names in order, and at most three are asked. saved pairs a file name in the POP3 folder with its
// content.
struct FixtureCase {
    std::string file;
    std::string subject;
    bool has_plain;
    bool has_html;
    std::string plain;
    std::string html;
    Strings names;
    Files saved;  // file name in the POP3 folder, content
};

// hostile_name expects both attachments saved inside the POP3 folder under the listed names, not
// at the paths their names give. filename_only expects no attachment at all.
std::vector<FixtureCase> Cases() {
    // Read once and shared, because both cases with a PDF attachment expect the saved file to
    // equal invoice.pdf byte for byte.
    const std::string pdf = FixtureBytes("invoice.pdf");
    return {
        {"alternative.eml",
         " Invoice 12",
         true,
         true,
         "Dear customer,\r\n\r\nplease find your invoice of 12,50 \xE2\x82\xAC for the "
         "caf\xC3\xA9 below. This line is soft-broken.\r\n.A line that begins with a dot\r\n",
         "<html><body><p>Dear ;customer,</p>\r\n<p>Total: ;12,50 ;\xE2\x82\xAC &; "
         "caf\xC3\xA9</p></body></html>\r\n",
         {},
         {}},
        {"nested_mixed.eml",
         " Invoice 13",
         true,
         true,
         "Invoice 13 is attached. Gr\xFC\xDF"
         "e\r\n\r\n",
         "<p>Invoice 13 is attached. Gr\xFC\xDF"
         "e</p>\r\n",
         {"Invoice 13.pdf"},
         {{"Invoice 13.pdf", pdf}}},
        {"base64_text.eml",
         " Invoice 14",
         true,
         true,
         "",
         "<p>Ihre Rechnung \xC3\xBC"
         "ber 12,50 \xE2\x82\xAC, Kundennummer ;4711.</p>\r\n",
         {},
         {}},
        {"pdf_attachment.eml",
         " Statement",
         true,
         false,
         "Your statement is attached.\r\n\r\nBilling department\r\n",
         "",
         {"statement.pdf"},
         {{"statement.pdf", pdf}}},
        {"filename_only.eml",
         " Invoice 16",
         true,
         false,
         "The invoice is attached.\r\n",
         "",
         {},
         {}},
        {"folded_names.eml",
         " Lists",
         true,
         false,
         "Two lists.\r\n",
         "",
         {"blank-folded.csv"},
         {{"blank-folded.csv", "number;name\r\n4711;M\xFCller\r\n\r\n"}}},
        {"hostile_name.eml",
         " Hostile",
         true,
         false,
         "Nothing to see.\r\n",
         "",
         {"../../.bashrc", "/etc/cron.d/evil"},
         {{"___.._.bashrc", "echo owned\r\n"}, {"_etc_cron.d_evil", "* * * * * root evil\n"}}},
    };
}

// What the message gives after a load: the commands, and the results expected of them.
Strings Queries(const std::string& folder) {
    // This order fixes the order of Expected's entries after the load. Names 1 to 3 are asked even
    // when fewer exist, so a one-attachment fixture reports "@null" for 2 and 3. They come after
    // KSPOP3HAVEATTACHMENTS because names exist only after it, as FileFunctionsOnTheirOwn shows.
    return {"KSPOP3SETFOLDER",      folder,
            "KSPOP3GETSUBJECT",     "KSPOP3HAVEPLAINTEXT",
            "KSPOP3HAVEHTMLTEXT",   "KSPOP3GETPLAINTEXT",
            "KSPOP3GETHTMLTEXT",    "KSPOP3HAVEATTACHMENTS",
            "KSPOP3ATTACHMENTNAME", "1",
            "KSPOP3ATTACHMENTNAME", "2",
            "KSPOP3ATTACHMENTNAME", "3",
            "KSPOP3SAVEATTACHMENTS"};
}

// One result per command, twelve in all: the load, KSPOP3SETFOLDER, then one per query.
// KSPOP3HAVEATTACHMENTS gives the attachment count and KSPOP3SAVEATTACHMENTS the number of files
// saved.
Strings Expected(const FixtureCase& c) {
    Strings names = c.names;
    // Pads to the three asked names, so {"Invoice 13.pdf"} becomes {"Invoice 13.pdf", "@null",
    // "@null"}. The count entry still uses the unpadded size.
    names.resize(3, "@null");
    return {"0",  // the load
            "0",  // the folder set
            c.subject,
            c.has_plain ? "1" : "0",
            c.has_html ? "1" : "0",
            c.plain,
            c.html,
            std::to_string(c.names.size()),
            names[0],
            names[1],
            names[2],
            std::to_string(c.saved.size())};
}

// Each test gets its own temporary home for the probe process, a scratch folder "fixtures" that
// must hold every file written, and a Dovecot server the test fills and starts.
class MessageFixtures : public ::testing::Test {
protected:
    // The result field of every output line.
    Strings Results(const Strings& commands) {
        Strings results;
        // Field 1 of each probe output line is the result. A line with fewer fields gives "?", so
        // it still takes its place and shows as a mismatch instead of shifting every later result.
        for (const auto& line : probe::RunProbeOk(home_, commands))
            results.push_back(line.size() > 1 ? line[1] : "?");
        return results;
    }

    std::string MakeFolder(const std::string& name) {
        const std::string path = scratch_.Join(name);
        // The folder has to exist before KSPOP3SETFOLDER names it, because a missing folder takes
        // no attachments.
        mkdir(path.c_str(), 0700);
        return path;
    }

    test_support::TempHome home_;
    test_support::TempFolder scratch_{"fixtures"};
    test_support::DovecotServer server_;
};

TEST_F(MessageFixtures, ServerFileAndExportGiveTheSame) {
    const std::vector<FixtureCase> cases = Cases();
    // Messages are added in case order before the server starts, so cases[i] is message number i +
    // 1 in the commands below.
    for (const FixtureCase& c : cases)
        ASSERT_TRUE(server_.AddMessage("alice", FixtureBytes(c.file)));
    ASSERT_TRUE(server_.Start()) << server_.Error();

    for (size_t i = 0; i < cases.size(); ++i) {
        const FixtureCase& c = cases[i];
        SCOPED_TRACE(c.file);
        // The name up to its first dot prefixes the export file and the three folders, so
        // "nested_mixed.eml" gives "nested_mixed".
        const std::string stem = c.file.substr(0, c.file.find('.'));
        const std::string exported = scratch_.Join(stem + ".exported");
        // One folder per load (server, fixture file, exported file), so each load's saved
        // attachments are checked on their own.
        const std::string folders[] = {MakeFolder(stem + "-server"), MakeFolder(stem + "-file"),
                                       MakeFolder(stem + "-exported")};
        // The header is loaded before the whole message. Together with the connect, this gives two
        // results before the first load's block.
        Strings commands = {"KSPOP3CONNECT",   server_.Address(),    "alice",
                            "secret",          "KSPOP3LOADHEADER",   std::to_string(i + 1),
                            "KSPOP3LOADEMAIL", std::to_string(i + 1)};
        Strings more = Queries(folders[0]);
        commands.insert(commands.end(), more.begin(), more.end());
        // The export writes the server's copy, which is still loaded, to its own file. Only after
        // that does the fixture import replace the loaded message.
        commands.insert(commands.end(),
                        {"KSMAILEXPORT", exported, "KSMAILIMPORT", Fixture(c.file)});
        more = Queries(folders[1]);
        commands.insert(commands.end(), more.begin(), more.end());
        // The third load reads back the file that the export wrote.
        commands.insert(commands.end(), {"KSMAILIMPORT", exported});
        more = Queries(folders[2]);
        commands.insert(commands.end(), more.begin(), more.end());

        const Strings results = Results(commands);
        const Strings expected = Expected(c);
        // Connect, header load, then three loads with their queries, the export after the first.
        const size_t each = expected.size();
        // With each = 12, the results are: connect and header load at 0 and 1, the server load at
        // 2 to 13, the export at 14, the file import at 15 to 26 and the exported import at 27 to
        // 38. That is 39 in all.
        ASSERT_EQ(results.size(), 2 + 3 * each + 1) << testing::PrintToString(results);
        EXPECT_EQ(results[0], "0");
        // Each load's block starts at 2, then 2 + 12 + 1 = 15, then 2 + 24 + 1 = 27. The extra 1
        // skips the export result.
        const size_t starts[] = {2, 2 + each + 1, 2 + 2 * each + 1};
        for (int load = 0; load < 3; ++load) {
            SCOPED_TRACE(load);
            Strings got(results.begin() + static_cast<long>(starts[load]),
                        results.begin() + static_cast<long>(starts[load] + expected.size()));
            EXPECT_EQ(got, expected);
            Strings saved_names;
            // Every expected file must hold its content. After sorting, the folder must hold
            // exactly those names, so a file written under another name fails here.
            for (const auto& [name, content] : c.saved) {
                saved_names.push_back(name);
                EXPECT_EQ(test_support::ReadFile(folders[load] + "/" + name), content) << name;
            }
            std::sort(saved_names.begin(), saved_names.end());
            EXPECT_EQ(test_support::FolderEntries(folders[load]), saved_names);
        }
        EXPECT_EQ(results[2 + each], "0");  // KSMAILEXPORT
        // The message comes back from the server byte for byte, so its export is the fixture.
        EXPECT_EQ(test_support::ReadFile(exported), FixtureBytes(c.file));
    }
    // Nothing was written anywhere but into the POP3 folders and the exported files.
    Strings expected_entries;
    // Each case leaves four entries in the scratch folder: its exported file and its three POP3
    // folders. The list is sorted to match the folder listing.
    for (const FixtureCase& c : cases) {
        const std::string stem = c.file.substr(0, c.file.find('.'));
        for (const char* suffix : {".exported", "-exported", "-file", "-server"})
            expected_entries.push_back(stem + suffix);
    }
    std::sort(expected_entries.begin(), expected_entries.end());
    EXPECT_EQ(test_support::FolderEntries(scratch_.Path()), expected_entries);
}

// Works from files alone, without a server. All commands run in one probe process, so the state
// each command leaves carries into the next.
TEST_F(MessageFixtures, FileFunctionsOnTheirOwn) {
    const std::string folder = MakeFolder("pop3");
    const std::string exported = scratch_.Join("never.eml");
    const Strings results = Results(
        {// Nothing loaded yet.
         "KSPOP3HAVEPLAINTEXT", "KSPOP3GETPLAINTEXT", "KSPOP3GETHTMLTEXT", "KSPOP3HAVEATTACHMENTS",
         "KSPOP3ATTACHMENTNAME", "1", "KSPOP3SAVEATTACHMENTS", "KSMAILEXPORT", exported,
         // Exact names only, into the POP3 folder; a missing folder takes nothing.
         "KSMAILIMPORT", Fixture("nested_mixed.eml"), "KSPOP3SETFOLDER", folder,
         "KSPOP3SAVEATTACHMENT", "invoice 13.pdf", "KSPOP3SAVEATTACHMENT", "Invoice 13.pdf",
         "KSPOP3SETFOLDER", folder + "/missing", "KSPOP3SAVEATTACHMENTS",
         // The names exist only after KSPOP3HAVEATTACHMENTS, until the next load.
         "KSPOP3ATTACHMENTNAME", "1", "KSPOP3HAVEATTACHMENTS", "KSPOP3ATTACHMENTNAME", "1",
         "KSPOP3ATTACHMENTNAME", "0", "KSMAILIMPORT", Fixture("nested_mixed.eml"),
         "KSPOP3ATTACHMENTNAME", "1",
         // A header import answers the header getters; the body stays the message loaded before.
         "KSMAILIMPORTHEADER", Fixture("alternative.eml"), "KSPOP3GETSUBJECT", "KSPOP3GETHTMLTEXT",
         "KSMAILIMPORTHEADER", "", "KSMAILIMPORT", scratch_.Join("missing.eml")});
    // In command order: before any load the getters give "0", "" and "@null", and the export gives
    // -1. "invoice 13.pdf" saves nothing (0), while "Invoice 13.pdf" saves one. The missing folder
    // is accepted (0) but then saves 0. Name 1 stays "@null" until KSPOP3HAVEATTACHMENTS, index 0
    // is "@null", and a new import clears the names. An empty header path gives -1 and a missing
    // file gives -2.
    const Strings expected = {"0",
                              "",
                              "",
                              "0",
                              "@null",
                              "0",
                              "-1",
                              "0",
                              "0",
                              "0",
                              "1",
                              "0",
                              "0",
                              "@null",
                              "1",
                              "Invoice 13.pdf",
                              "@null",
                              "0",
                              "@null",
                              "0",
                              " Invoice 12",
                              "<p>Invoice 13 is attached. Gr\xFC\xDF"
                              "e</p>\r\n",
                              "-1",
                              "-2"};
    EXPECT_EQ(results, expected);
    // The export attempted with nothing loaded left no file behind.
    EXPECT_FALSE(test_support::ReadFile(exported));
    // Only the exact-name save wrote into the folder, and its content is the PDF fixture.
    EXPECT_EQ(test_support::FolderEntries(folder), Strings{"Invoice 13.pdf"});
    EXPECT_EQ(test_support::ReadFile(folder + "/Invoice 13.pdf"), FixtureBytes("invoice.pdf"));
}

}  // namespace
