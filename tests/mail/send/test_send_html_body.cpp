// The body text processing of the send worker: HTML switch, attachment list, the
// "_embed attachments" directive and the "cid:" rewriting of picture links. Files are real files
// in a temporary folder; the message object is replaced by a recorder of the parts it would get.
#include <gtest/gtest.h>
#include <locale.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "mail/send/html_body.h"
#include "platform/paths.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_home.h"

using namespace kestrom;

namespace {

// A scratch folder whose File() makes a file (and the folders on the way) and returns its path.
class TempFolder : public test_support::TempFolder {
public:
    // Each instance is a scratch folder made under the "send-body" label.
    TempFolder() : test_support::TempFolder("send-body") {}
    const std::string& path() const { return Path(); }
    std::string File(const std::string& name, const std::string& content = "x") const {
        const std::string full = Join(name);
        // Parent folders are created first, so names such as "pics/a.png" work without extra
        // setup.
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        EXPECT_TRUE(test_support::WriteFile(full, content)) << full;
        return full;
    }
};

// Embedding stands in for the message object. It records each add call and each report, and
// answers every add with answer.
struct Embedding {
    std::vector<std::pair<std::string, std::string>> added;  // source, reference
    std::vector<std::string> reports;
    AddPictureResult answer = AddPictureResult::Added;

    // The hooks check a file's existence on disk, append each report text, and append each source
    // and reference pair. Each add returns answer, so tests can force a refusal.
    PictureHooks Hooks() {
        return PictureHooks{[](const std::string& path) { return platform::FileExists(path); },
                            [this](const std::string& text) { reports.push_back(text); },
                            [this](const std::string& source, const std::string& reference) {
                                added.emplace_back(source, reference);
                                return answer;
                            }};
    }
};

}  // namespace

// As the cases show, a body counts as HTML when it holds "</" or starts with the exact directive
// text. For example, "<html><body>no closing tag" has no "</", so it counts as plain text.
TEST(SendHtmlBody, HtmlSwitch) {
    struct Case {
        const char* body;
        bool html;
    } cases[] = {
        {"Hello, see you soon", false},
        {"<b>bold</b>", true},
        {"a</", true},
        {"_embed attachments", true},
        {"_embed attachments_ and more", true},
        {" _embed attachments", false},
        {"_Embed attachments", false},
        {"<html><body>no closing tag", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsHtmlBody(c.body), c.html) << c.body;
}

// Items split at ',' and ';' and lose their outer blanks but keep inner ones. Empty items are
// kept: "a;;b" gives three items, and an empty text gives one empty item.
TEST(SendHtmlBody, AttachmentListSplitsAtCommaAndSemicolonAndTrimsBlanks) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {"a.pdf", {"a.pdf"}},
        {"/x/*.pdf; /y/b.txt", {"/x/*.pdf", "/y/b.txt"}},
        {" a , b ;c", {"a", "b", "c"}},
        {"a;;b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"", {""}},
        {"with blank inside.pdf", {"with blank inside.pdf"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitAttachmentList(c.text), c.items) << c.text;
}

TEST(SendHtmlBody, DirectiveTurnsAttachmentsIntoPictureParagraphs) {
    TempFolder dir;
    const std::string a = dir.File("pics/a.png");
    const std::string b = dir.File("pics/b.png");
    dir.File("pics/notes.txt");
    std::string body = "_embed attachments height=120 _";
    std::string attachments = dir.path() + "/pics/*.png; " + dir.path() + "/pics/missing.gif";

    ASSERT_TRUE(ApplyEmbedDirective(body, attachments, platform::FindFiles));
    // The plain body is wrapped in <html> with CRLF line ends. The attribute text "height=120 "
    // keeps its trailing blank and gains one more before src, hence the two blanks.
    EXPECT_EQ(body, "<html>\r\n<p><img height=120  src=\"" + a +
                        "\"></p><p><img height=120  src=\"" + b + "\"></p>\r\n</html>");
    // The attachment list is emptied, so the embedded files are not attached a second time.
    EXPECT_EQ(attachments, "");
}

TEST(SendHtmlBody, DirectiveCases) {
    TempFolder dir;
    const std::string pic = dir.File("logo.gif");
    struct Case {
        const char* name;
        std::string body;
        std::string attachments;
        bool applied;
        std::string expected;
    } cases[] = {
        {"no attachments: the directive stays", "<p>_embed attachments_</p>", "", false,
         "<p>_embed attachments_</p>"},
        {"an HTML body is not wrapped again", "<HTML><p>_embed attachments_</p></html>", pic, true,
         "<HTML><p><p><img src=\"" + pic + "\"></p></p></html>"},
        {"width and height keep their letter case",
         "<html>_embed attachments Width=40 HEIGHT=30 _</html>", pic, true,
         "<html><p><img HEIGHT=30  Width=40  src=\"" + pic + "\"></p></html>"},
        {"a token without closing underscore runs to the end",
         "<html></html>_embed attachments height=7", pic, true,
         "<html></html><p><img height=7 src=\"" + pic + "\"></p>"},
        {"every occurrence of the token is replaced",
         "<html>_embed attachments_ and _embed attachments_</html>", pic, true,
         "<html><p><img src=\"" + pic + "\"></p> and <p><img src=\"" + pic + "\"></p></html>"},
        {"items matching nothing add nothing", "<html>[_embed attachments_]</html>",
         dir.path() + "/none.gif,", true, "<html>[]</html>"},
    };
    for (auto& c : cases) {
        std::string body = c.body;
        std::string attachments = c.attachments;
        // When the directive is not applied, both the body and the attachment list stay unchanged.
        EXPECT_EQ(ApplyEmbedDirective(body, attachments, platform::FindFiles), c.applied) << c.name;
        EXPECT_EQ(body, c.expected) << c.name;
        EXPECT_EQ(attachments, c.applied ? "" : c.attachments) << c.name;
    }
}

// The calling thread's character type locale, for as long as the object lives.
class ThreadLocale {
public:
    // uselocale returns the thread's previous locale, which the destructor restores before freeing
    // the new one. Copying is deleted so freelocale runs only once per locale.
    explicit ThreadLocale(locale_t locale) : locale_(locale), before_(uselocale(locale)) {}
    ~ThreadLocale() {
        uselocale(before_);
        freelocale(locale_);
    }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

private:
    locale_t locale_;
    locale_t before_;
};

// In a Turkish single-byte code page (ISO-8859-9) the C library lowers "I" (0x49) to a dotless i
// (0xFD) and the dotted capital I (0xDD) to "i": the size attributes and the <HTML> tag are found
// by their ASCII spelling alone, whatever the locale the program runs in.
TEST(SendHtmlBody, DirectiveIgnoresAsciiLetterCaseOnlyInAnyLocale) {
    TempFolder dir;
    const std::string pic = dir.File("logo.gif");
    const std::string locales = dir.Join("locales");
    std::filesystem::create_directories(locales);
    // localedef with -c writes the locale even if it warns, into the test's own folder. LOCPATH is
    // then set only around newlocale so that this folder is searched.
    const auto made = test_support::RunChild({"/usr/bin/localedef", "-c", "-i", "tr_TR", "-f",
                                              "ISO-8859-9", locales + "/tr_TR.ISO-8859-9"});
    ASSERT_TRUE(made.Succeeded()) << made.Report();
    ::setenv("LOCPATH", locales.c_str(), 1);
    // Only the character-type category is loaded, which is the one that decides how letters are
    // lowered.
    const locale_t turkish = newlocale(LC_CTYPE_MASK, "tr_TR.ISO-8859-9", nullptr);
    ::unsetenv("LOCPATH");
    ASSERT_NE(turkish, nullptr);
    // The Turkish locale stays active on this thread until the end of the test.
    ThreadLocale in_turkish(turkish);

    struct Case {
        const char* name;
        std::string body;
        std::string expected;
    } cases[] = {
        {"capital I in the attribute names", "<html>_embed attachments WIDTH=40 HEIGHT=30 _</html>",
         "<html><p><img HEIGHT=30  WIDTH=40  src=\"" + pic + "\"></p></html>"},
        {"a dotted capital I (0xDD) is no i",
         "<html>_embed attachments he\xDD"
         "ght=30 w\xDD"
         "dth=4 _</html>",
         "<html><p><img src=\"" + pic + "\"></p></html>"},
        {"an <HTML> tag in capitals is not wrapped again", "<HTML>_embed attachments_</HTML>",
         "<HTML><p><img src=\"" + pic + "\"></p></HTML>"},
    };
    for (auto& c : cases) {
        std::string body = c.body;
        std::string attachments = pic;
        // Applying the directive succeeds in every case. Only the attributes depend on ASCII
        // letter case.
        EXPECT_TRUE(ApplyEmbedDirective(body, attachments, platform::FindFiles)) << c.name;
        EXPECT_EQ(body, c.expected) << c.name;
    }
}

TEST(SendHtmlBody, SourcesBecomePathsAndReferenceNames) {
    struct Case {
        const char* source;
        const char* base;
        const char* path;
        const char* reference;
    } cases[] = {
        {"file:///pics/My%20Logo.gif", "/base/", "/pics/My Logo.gif", "My Logo.gif"},
        {"logo.gif", "/mail/bodies/", "/mail/bodies/logo.gif", "logo.gif"},
        {"img/logo.gif", "/b/", "/b/img/logo.gif", "logo.gif"},
        {"img\\logo.gif", "/b/", "/b/img/logo.gif", "logo.gif"},
        {"/abs/a b.png", "/b/", "/abs/a b.png", "a b.png"},
        {"https://host/x.png", "/b/", "/b/https://host/x.png", "x.png"},
    };
    for (const auto& c : cases) {
        const std::string path = PictureSourceToPath(c.source, c.base);
        EXPECT_EQ(path, c.path) << c.source;
        EXPECT_EQ(PictureReferenceName(path), c.reference) << c.source;
    }
    // For a path starting with "http:", the reference name is what follows its last colon. A port
    // thus gives "8080/a.gif"; other paths give what follows the last slash.
    EXPECT_EQ(PictureReferenceName("http://host/pics/a.gif"), "//host/pics/a.gif");
    EXPECT_EQ(PictureReferenceName("http://host:8080/a.gif"), "8080/a.gif");
}

TEST(SendHtmlBody, LinkedPicturesAreEmbeddedAndRewritten) {
    TempFolder dir;
    const std::string base = dir.path() + "/";
    const std::string logo = dir.File("logo.gif");
    const std::string spaced = dir.File("My Logo.gif");
    const std::string other = dir.File("b.png");
    using Added = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        std::string body;
        std::string expected;
        Added added;
        std::vector<std::string> reports;
    } cases[] = {
        {"bare name relative to the base folder",
         "<p><img src=\"logo.gif\" alt=\"x\"></p>",
         "<p><img src=\"cid:logo.gif\" alt=\"x\"></p>",
         {{logo, "logo.gif"}},
         {}},
        {"upper-case tag, upper-case SRC and a file URL",
         "<IMG SRC=\"file://" + spaced.substr(0, spaced.size() - 11) + "My%20Logo.gif\">",
         "<img src=\"cid:My Logo.gif\">",
         {{spaced, "My Logo.gif"}},
         {}},
        {"other letter cases are not tags",
         "<iMg src=\"logo.gif\">",
         "<iMg src=\"logo.gif\">",
         {},
         {}},
        {"a cid reference is left alone",
         "<img Src=\"CID:logo.gif\"><img src=\"b.png\">",
         "<img Src=\"CID:logo.gif\"><img src=\"cid:b.png\">",
         {{other, "b.png"}},
         {}},
        {"a missing file is reported and stays a link",
         "<img src=\"gone.gif\"><img src=\"logo.gif\">",
         "<img src=\"gone.gif\"><img src=\"cid:logo.gif\">",
         {{logo, "logo.gif"}},
         {"Could not find " + base + "gone.gif"}},
        {"http sources are handed over unchanged",
         "<img src=\"http://host/pics/a.gif\">",
         "<img src=\"cid://host/pics/a.gif\">",
         {{"http://host/pics/a.gif", "//host/pics/a.gif"}},
         {}},
        {"https is taken as a relative file",
         "<img src=\"https://host/a.gif\">",
         "<img src=\"https://host/a.gif\">",
         {},
         {"Could not find " + base + "https://host/a.gif"}},
        {"identical tags share one part",
         "<img src=\"logo.gif\">text<img src=\"logo.gif\">",
         "<img src=\"cid:logo.gif\">text<img src=\"cid:logo.gif\">",
         {{logo, "logo.gif"}},
         {}},
        {"adjacent tags are both embedded",
         "<img src=\"logo.gif\"><img src=\"b.png\">",
         "<img src=\"cid:logo.gif\"><img src=\"cid:b.png\">",
         {{logo, "logo.gif"}, {other, "b.png"}},
         {}},
        {"a tag without src ends the scan",
         "<img alt=\"x\"><img src=\"logo.gif\">",
         "<img alt=\"x\"><img src=\"logo.gif\">",
         {},
         {}},
        {"a source without closing quote ends the scan",
         "<img src=\"logo.gif><img src=\"b.png\">",
         "<img src=\"logo.gif><img src=\"b.png\">",
         {},
         {}},
        {"quoted-printable spellings are undone",
         "<img src=3D\"logo.gif\" =\r\nalt=3D\"a\">",
         "<img src=\"cid:logo.gif\" alt=\"a\">",
         {{logo, "logo.gif"}},
         {}},
        {"a tag without closing bracket ends the scan",
         "<img src=\"logo.gif\"",
         "<img src=\"logo.gif\"",
         {},
         {}},
        {"any byte after src= counts as the opening quote",
         "<img src='logo.gif\">",
         "<img src=\"cid:logo.gif\">",
         {{logo, "logo.gif"}},
         {}},
        {"an unquoted source loses its first byte",
         "<img src=logo.gif\">",
         "<img src=logo.gif\">",
         {},
         {"Could not find " + base + "ogo.gif"}},
    };
    for (auto& c : cases) {
        Embedding embedding;
        std::string body = c.body;
        // The result is always Done here, since every add call is answered with Added.
        EXPECT_EQ(EmbedLinkedPictures(body, base, embedding.Hooks()), EmbedResult::Done) << c.name;
        EXPECT_EQ(body, c.expected) << c.name;
        EXPECT_EQ(embedding.added, c.added) << c.name;
        EXPECT_EQ(embedding.reports, c.reports) << c.name;
    }
}

// Either refusal fails the mail, and add was called just once before the scan stopped.
TEST(SendHtmlBody, ARefusedPartOrContentIdFailsTheMail) {
    TempFolder dir;
    dir.File("logo.gif");
    for (auto [answer, result] :
         {std::pair{AddPictureResult::PartRefused, EmbedResult::FailMail},
          std::pair{AddPictureResult::ContentIdRefused, EmbedResult::FailMail}}) {
        Embedding embedding;
        embedding.answer = answer;
        std::string body = "<img src=\"logo.gif\"><img src=\"logo.gif\">";
        EXPECT_EQ(EmbedLinkedPictures(body, dir.path() + "/", embedding.Hooks()), result);
        EXPECT_EQ(embedding.added.size(), 1u);
    }
}

// The replacement count is 3 and each "a" is doubled once, because the replaced text is not
// searched again. An empty search text replaces nothing and returns 0.
TEST(SendHtmlBody, ReplaceAllDoesNotRescanReplacedText) {
    std::string text = "aaa";
    EXPECT_EQ(ReplaceAll(text, "a", "aa"), 3u);
    EXPECT_EQ(text, "aaaaaa");
    EXPECT_EQ(ReplaceAll(text, "", "x"), 0u);
}

namespace {

// The scan as first written: it makes the tag names uniform over the whole body before every
// look and rewrites the whole body for every picture. Plainly right but slow on long bodies; kept
// here to check the indexed scan against it.
EmbedResult EmbedOneTagAtATime(std::string& body, std::string_view base_folder,
                               const PictureHooks& hooks) {
    // scan is the offset from which the next "<img" is searched. Tags before it have already been
    // handled.
    size_t scan = 0;
    while (true) {
        // Only these three spellings count as a tag name. Other letter cases such as "<iMg" are
        // never matched.
        ReplaceAll(body, "<IMG", "<img");
        ReplaceAll(body, "<Img", "<img");
        const size_t start = body.find("<img", scan);
        if (start == std::string::npos) return EmbedResult::Done;
        // A tag without a closing ">" ends the scan with the body left as it is.
        const size_t close = body.find('>', start);
        if (close == std::string::npos) return EmbedResult::Done;
        const std::string tag = body.substr(start, close - start + 1);
        // The search works on a copy in which the attribute case, "cid:", "=3D" and soft line
        // breaks are made uniform. The original tag text is kept for the replacement.
        std::string copy = tag;
        ReplaceAll(copy, "SRC=", "src=");
        ReplaceAll(copy, "Src=", "src=");
        ReplaceAll(copy, "CID:", "cid:");
        ReplaceAll(copy, "Cid:", "cid:");
        ReplaceAll(copy, "=3D", "=");
        ReplaceAll(copy, "=\r\n", "");
        const size_t src = copy.find("src=");
        if (src == std::string::npos) return EmbedResult::Done;
        // src+5 skips "src=" and one more byte, whatever that byte is. So "src='logo.gif\"" gives
        // logo.gif, and an unquoted "src=logo.gif\"" gives "ogo.gif".
        if (copy.compare(src + 5, 4, "cid:") == 0) {
            // A tag that already references a cid is skipped, and the scan resumes at its ">".
            scan = close;
            continue;
        }
        // std::min keeps the start inside the copy when "src=" ends the tag.
        const size_t source_start = std::min(src + 5, copy.size());
        const size_t quote = copy.find('"', source_start);
        if (quote == std::string::npos) return EmbedResult::Done;
        std::string source = copy.substr(source_start, quote - source_start);
        // Sources starting with "http:" skip both the path conversion and the existence check.
        if (source.rfind("http:", 0) != 0) {
            source = PictureSourceToPath(source, base_folder);
            if (!hooks.file_exists(source)) {
                hooks.report("Could not find " + source);
                // A missing file is reported once and its tag stays a link.
                scan = close;
                continue;
            }
        }
        const std::string reference = PictureReferenceName(source);
        // Any answer other than Added fails the whole mail at once.
        if (hooks.add(source, reference) != AddPictureResult::Added) return EmbedResult::FailMail;
        // The new tag is built from the normalised copy, so its quoted-printable spellings are
        // gone. For example, src=3D"logo.gif" becomes src="cid:logo.gif".
        const std::string new_tag =
            copy.substr(0, src + 4) + "\"cid:" + reference + "\"" + copy.substr(quote + 1);
        std::string before = body.substr(0, start);
        std::string after = body.substr(start);
        // The body is split at the tag so that no match spans the split. Identical tags on both
        // sides are rewritten, so the repeats share one part.
        ReplaceAll(before, tag, new_tag);
        ReplaceAll(after, tag, new_tag);
        // The after part starts with the rewritten tag, so the new offset points just past it.
        scan = before.size() + new_tag.size();
        body = std::move(before) + after;
    }
}

// Bodies made of whole tags of every kind the scan tells apart, with repeats, and of loose bits
// of tags that join into odd ones: tags inside attributes, "<IM=" CR LF "G" that only becomes a
// tag name once the line break is gone, sources without their closing quote, a tag without ">"
// at the end.
std::string RandomBody(std::mt19937& random, size_t parts) {
    // The whole tags cover each case the scan tells apart: cid references, quoted-printable forms,
    // http and https sources, sources nested inside attributes, and a name split by a soft line
    // break.
    static const std::vector<std::string> tags = {
        "<img src=\"a.gif\">",
        "<IMG SRC=\"b.png\" alt=\"x\">",
        "<Img src=\"gone.gif\">",
        "<img src=\"cid:a.gif\">",
        "<img Src=\"CID:b.png\">",
        "<img src=3D\"a.gif\" =\r\nalt=3D\"1\">",
        "<img src=\"http://host/a.gif\">",
        "<img src=\"https://host/a.gif\">",
        "<img alt=\"<img src=\"b.png\">",
        "<img src=\"a.gif\" title=\"<IM=\r\nG src=\"b.png\">",
        "<img src='b.png\">",
        "<IM=\r\nG src=\"a.gif\">",
        "<img src=\"sub\\a.gif\">",
        "<img src=\"b%20c.png\">",
        "<img src=\"a.gif\" alt=\"<img src=\"a.gif\">",
    };
    // These forms end the scan early. They are picked only one time in a hundred, so the tags
    // after them are usually still checked.
    static const std::vector<std::string> rare = {"<img alt=\"none\">", "<img src=\"a.gif>",
                                                  "<img src=\"a.gif\""};
    static const std::vector<std::string> bits = {
        "<",        ">",    "<img", "<IMG",  "<Img",  " src=", " SRC=", "\"",  "a.gif", "b.png",
        "gone.gif", "cid:", "=3D",  "=\r\n", " alt=", "text",  "\r\n",  "<p>", "</p>",  " ",
    };
    std::string body;
    for (size_t i = 0; i < parts; ++i) {
        // Out of 100, picks 0 to 44 give a whole tag and 45 to 59 a distinct tag. Pick 60 gives a
        // rare form and picks 61 to 99 give a loose bit.
        const unsigned pick = random() % 100;
        if (pick < 45) {
            body += tags[random() % tags.size()];
        } else if (pick <
                   60) {  // a distinct tag of a picture that exists, or of one that is missing
            // Three times in four the picture exists. The alt value from 0 to 7 gives up to eight
            // distinct tags for the same picture.
            body += "<img src=\"" + std::string(random() % 4 ? "a.gif" : "gone.gif") + "\" alt=\"" +
                    std::to_string(random() % 8) + "\">";
        } else if (pick < 61) {
            body += rare[random() % rare.size()];
        } else {
            body += bits[random() % bits.size()];
        }
    }
    return body;
}

struct ScanRun {
    EmbedResult result;
    std::string body;
    std::vector<std::pair<std::string, std::string>> added;
    std::vector<std::string> reports;
};

// The scan to run is passed in, and both functions have the same signature. refuse_at is the
// number of the add call that gets PartRefused: 3 refuses the third call, and 0 refuses none,
// since the count is at least 1 after each add.
ScanRun RunScan(decltype(&EmbedLinkedPictures) scan, const std::string& body,
                const std::string& base, size_t refuse_at) {
    ScanRun run{EmbedResult::Done, body, {}, {}};
    const PictureHooks hooks{[](const std::string& path) { return platform::FileExists(path); },
                             [&](const std::string& text) { run.reports.push_back(text); },
                             [&](const std::string& source, const std::string& reference) {
                                 run.added.emplace_back(source, reference);
                                 return run.added.size() == refuse_at
                                            ? AddPictureResult::PartRefused
                                            : AddPictureResult::Added;
                             }};
    run.result = scan(run.body, base, hooks);
    return run;
}

}  // namespace

TEST(SendHtmlBody, PictureScanMatchesTheTagByTagRewriting) {
    TempFolder dir;
    // The file names include "pre>" so that the second base, which ends in "pre>", also finds
    // existing files.
    for (const char* name : {"a.gif", "b.png", "b c.png", "sub/a.gif", "pre>a.gif", "pre>b.png"})
        dir.File(name);
    // A base folder that does not end in "/" puts its last part into the reference names, so a
    // rewritten tag can hold a ">" of its own.
    const std::string bases[] = {dir.path() + "/", dir.path() + "/pre>"};
    // Bodies random ones seldom make: the first picture's reference ("pre>b.png") puts a ">" into
    // the tag after it, which then holds a skipped tag ending with the next picture's tag; both
    // occurrences are rewritten and the scan goes on after the second.
    const std::string fixed[] = {
        "<img src=\"b.png\" z=\"<img src=\"a.gif\" alt=\"<img src=\"cid:pre>"
        "<img src=\"cid:q\" w=\"<img src=\"a.gif\" alt=\"<img src=\"b.png\" z=\"<img src=\"a.gif\" "
        "alt=\"<img src=\"cid:pre><img src=\"b.png\"><img src=\"gone.gif\">",
    };
    for (const std::string& body : fixed) {
        for (const std::string& base : bases) {
            // Both scans run on the same body and base with no refusals. The four results must
            // then match field by field.
            const ScanRun expected = RunScan(EmbedOneTagAtATime, body, base, 0);
            const ScanRun got = RunScan(EmbedLinkedPictures, body, base, 0);
            EXPECT_EQ(got.result, expected.result) << base;
            EXPECT_EQ(got.body, expected.body) << base;
            EXPECT_EQ(got.added, expected.added) << base;
            EXPECT_EQ(got.reports, expected.reports) << base;
        }
    }

    // A fixed seed makes every round, including a failing one, repeat exactly on each run.
    std::mt19937 random(20240611);
    for (int round = 0; round < 1500; ++round) {
        // Rounds 0 to 1489 build bodies of up to 59 parts. The last ten build bodies of 3000
        // parts, which test long bodies.
        const size_t parts = round < 1490 ? random() % 60 : 3000;
        const std::string body = RandomBody(random, parts);
        const std::string& base = bases[random() % 4 == 0 ? 1 : 0];
        // One round in eight refuses a part, at an add call numbered 1 to 10.
        const size_t refuse_at = random() % 8 == 0 ? 1 + random() % 10 : 0;
        const ScanRun expected = RunScan(EmbedOneTagAtATime, body, base, refuse_at);
        const ScanRun got = RunScan(EmbedLinkedPictures, body, base, refuse_at);
        // ASSERT stops at the first mismatch and prints the body that caused it.
        ASSERT_EQ(got.result, expected.result) << body;
        ASSERT_EQ(got.body, expected.body) << body;
        ASSERT_EQ(got.added, expected.added) << body;
        ASSERT_EQ(got.reports, expected.reports) << body;
    }
}
