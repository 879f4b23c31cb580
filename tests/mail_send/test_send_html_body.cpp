// The body text processing of the send worker: HTML switch, attachment list, the
// "_embed attachments" directive and the "cid:" rewriting of picture links. Files are real files
// in a temporary folder; the message object is replaced by a recorder of the parts it would get.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "mail/send/html_body.h"
#include "platform/paths.h"

using namespace kestrom;

namespace {

// A folder made by mkdtemp with a unique name; the destructor removes it and everything in it,
// with an error_code so that cleanup never throws.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp needs a name ending in six X characters and overwrites them in place, so it gets
        // the writable buffer of pattern.
        std::string pattern = (std::filesystem::temp_directory_path() / "send-body-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    // Creates any missing parent folders first, so names like "pics/a.png" work; the default
    // content "x" makes the file non-empty. Returns the full path the expectations compare
    // against.
    std::string File(const std::string& name, const std::string& content = "x") const {
        const std::string full = path_ + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << content;
        return full;
    }

private:
    std::string path_;
};

// Records every call the embedding code makes to its picture hooks; answer is what each add
// returns and is set before Hooks is called.
struct Embedding {
    std::vector<std::pair<std::string, std::string>> added;  // source, reference
    std::vector<std::string> reports;
    AddPictureResult answer = AddPictureResult::Added;

    // The lambdas capture this, so the Embedding must outlive every use of the returned hooks;
    // each test keeps both in one scope.
    PictureHooks Hooks() {
        return PictureHooks{
            [](const std::string& path) { return platform::FileExists(path); },
            [this](const std::string& text) { reports.push_back(text); },
            [this](const std::string& source, const std::string& reference) {
                added.emplace_back(source, reference);
                return answer;
            }};
    }
};

}  // namespace

// A body counts as HTML when it contains "</" or begins exactly with "_embed attachments"; a
// leading blank, another letter case or opening tags alone do not count.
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

// Items split at both "," and ";" and lose blanks at their ends but not inside; empty items are
// kept, so "a;;b" gives three and "" gives one.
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

// "*.png" matches a.png and b.png but not notes.txt, and missing.gif matches nothing. A body
// without HTML is wrapped in "<html>\r\n" and "\r\n</html>", and the attributes of the directive
// are copied into each img tag.
TEST(SendHtmlBody, DirectiveTurnsAttachmentsIntoPictureParagraphs) {
    TempFolder dir;
    const std::string a = dir.File("pics/a.png");
    const std::string b = dir.File("pics/b.png");
    dir.File("pics/notes.txt");
    std::string body = "_embed attachments height=120 _";
    std::string attachments = dir.path() + "/pics/*.png; " + dir.path() + "/pics/missing.gif";

    ASSERT_TRUE(ApplyEmbedDirective(body, attachments, platform::FindFiles));
    EXPECT_EQ(body, "<html>\r\n<p><img height=120  src=\"" + a + "\"></p><p><img height=120  src=\"" +
                        b + "\"></p>\r\n</html>");
    // Once the directive is applied the attachment list is emptied.
    EXPECT_EQ(attachments, "");
}

// When the directive is not applied, the body and the attachment list come back unchanged.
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
        EXPECT_EQ(ApplyEmbedDirective(body, attachments, platform::FindFiles), c.applied) << c.name;
        EXPECT_EQ(body, c.expected) << c.name;
        EXPECT_EQ(attachments, c.applied ? "" : c.attachments) << c.name;
    }
}

// A file URL loses its scheme and has %20 decoded, a relative source is joined to the base and its
// backslashes become slashes, and an absolute path is kept; the reference name is the last path
// segment.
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
    // For an http source the reference keeps text after a colon: "//host/pics/a.gif", or
    // "8080/a.gif" after the port's colon.
    EXPECT_EQ(PictureReferenceName("http://host/pics/a.gif"), "//host/pics/a.gif");
    EXPECT_EQ(PictureReferenceName("http://host:8080/a.gif"), "8080/a.gif");
}

// Only "<img" and "<IMG" tags are scanned; a rewritten tag is spelled "<img src=" whatever it was
// before.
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
        {"bare name relative to the base folder", "<p><img src=\"logo.gif\" alt=\"x\"></p>",
         "<p><img src=\"cid:logo.gif\" alt=\"x\"></p>", {{logo, "logo.gif"}}, {}},
        {"upper-case tag, upper-case SRC and a file URL",
         "<IMG SRC=\"file://" + spaced.substr(0, spaced.size() - 11) + "My%20Logo.gif\">",
         "<img src=\"cid:My Logo.gif\">", {{spaced, "My Logo.gif"}}, {}},
        {"other letter cases are not tags", "<iMg src=\"logo.gif\">", "<iMg src=\"logo.gif\">", {}, {}},
        {"a cid reference is left alone", "<img Src=\"CID:logo.gif\"><img src=\"b.png\">",
         "<img Src=\"CID:logo.gif\"><img src=\"cid:b.png\">", {{other, "b.png"}}, {}},
        {"a missing file is reported and stays a link",
         "<img src=\"gone.gif\"><img src=\"logo.gif\">",
         "<img src=\"gone.gif\"><img src=\"cid:logo.gif\">", {{logo, "logo.gif"}},
         {"Could not find " + base + "gone.gif"}},
        {"http sources are handed over unchanged", "<img src=\"http://host/pics/a.gif\">",
         "<img src=\"cid://host/pics/a.gif\">", {{"http://host/pics/a.gif", "//host/pics/a.gif"}}, {}},
        {"https is taken as a relative file", "<img src=\"https://host/a.gif\">",
         "<img src=\"https://host/a.gif\">", {}, {"Could not find " + base + "https://host/a.gif"}},
        {"identical tags share one part", "<img src=\"logo.gif\">text<img src=\"logo.gif\">",
         "<img src=\"cid:logo.gif\">text<img src=\"cid:logo.gif\">", {{logo, "logo.gif"}}, {}},
        {"adjacent tags are both embedded", "<img src=\"logo.gif\"><img src=\"b.png\">",
         "<img src=\"cid:logo.gif\"><img src=\"cid:b.png\">", {{logo, "logo.gif"}, {other, "b.png"}},
         {}},
        {"a tag without src ends the scan", "<img alt=\"x\"><img src=\"logo.gif\">",
         "<img alt=\"x\"><img src=\"logo.gif\">", {}, {}},
        {"a source without closing quote ends the scan", "<img src=\"logo.gif><img src=\"b.png\">",
         "<img src=\"logo.gif><img src=\"b.png\">", {}, {}},
        {"quoted-printable spellings are undone", "<img src=3D\"logo.gif\" =\r\nalt=3D\"a\">",
         "<img src=\"cid:logo.gif\" alt=\"a\">", {{logo, "logo.gif"}}, {}},
        {"a tag without closing bracket ends the scan", "<img src=\"logo.gif\"", "<img src=\"logo.gif\"",
         {}, {}},
        {"any byte after src= counts as the opening quote", "<img src='logo.gif\">",
         "<img src=\"cid:logo.gif\">", {{logo, "logo.gif"}}, {}},
        {"an unquoted source loses its first byte", "<img src=logo.gif\">",
         "<img src=logo.gif\">", {}, {"Could not find " + base + "ogo.gif"}},
    };
    // A fresh recorder per case, so calls from one case never show in the next; every case,
    // missing files included, ends in Done.
    for (auto& c : cases) {
        Embedding embedding;
        std::string body = c.body;
        EXPECT_EQ(EmbedLinkedPictures(body, base, embedding.Hooks()), EmbedResult::Done) << c.name;
        EXPECT_EQ(body, c.expected) << c.name;
        EXPECT_EQ(embedding.added, c.added) << c.name;
        EXPECT_EQ(embedding.reports, c.reports) << c.name;
    }
}

// Both refusals end the mail at the first add: the body has two identical tags, yet only one add
// is recorded.
TEST(SendHtmlBody, ARefusedPartOrContentIdFailsTheMail) {
    TempFolder dir;
    dir.File("logo.gif");
    for (auto [answer, result] : {std::pair{AddPictureResult::PartRefused, EmbedResult::FailMail},
                                  std::pair{AddPictureResult::ContentIdRefused, EmbedResult::FailMail}}) {
        Embedding embedding;
        embedding.answer = answer;
        std::string body = "<img src=\"logo.gif\"><img src=\"logo.gif\">";
        EXPECT_EQ(EmbedLinkedPictures(body, dir.path() + "/", embedding.Hooks()), result);
        EXPECT_EQ(embedding.added.size(), 1u);
    }
}

// The three replacements are not scanned again, otherwise "a" to "aa" would never end; an empty
// pattern replaces nothing and returns 0.
TEST(SendHtmlBody, ReplaceAllDoesNotRescanReplacedText) {
    std::string text = "aaa";
    EXPECT_EQ(ReplaceAll(text, "a", "aa"), 3u);
    EXPECT_EQ(text, "aaaaaa");
    EXPECT_EQ(ReplaceAll(text, "", "x"), 0u);
}
