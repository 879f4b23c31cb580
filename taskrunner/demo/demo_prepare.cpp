// Prepares a working folder for a demonstration run of Cyclane, as the invoicing application
// would leave it, and points the mail library at a mail server:
//
//   cyclane_demo_prepare <working folder> <SMTP port on 127.0.0.1> <sent log> <picture>
//
// - the mail settings (server 127.0.0.1 and the port, no account, a default sender, the sent log,
//   no error boxes) through the library's own setters; the library stores them in the registry
//   store when this program ends, so the next program that loads it finds them;
// - customers in CUSTOMER.TPS and the settings record in CONFIG.TPS, through the dictionary's
//   file managers;
// - the invoices and an HTML mail body with the picture in "Temp", as the invoicing application
//   prints them there before the mails go out;
// - "Sendinv.csv" with three invoices (one HTML mail with the picture and an attachment, one
//   plain mail with an attachment, one to a recipient that is no address) and "Sendrem.csv"
//   with two reminders, written through the library's mail-list writers.
// Prints what it prepared; exit status 0 when everything was written.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "dictionary/dictionary.h"
#include "mail/kestrom.h"

namespace {

namespace fs = std::filesystem;

struct DemoCustomer {
    const char* company;
    const char* first_name;
    const char* last_name;
    const char* email;
};

constexpr DemoCustomer kCustomers[] = {
    {"Talbot Joinery Ltd", "Mira", "Talbot", "mira@talbotjoinery.example"},
    {"Pryce Bakery Inc", "Owen", "Pryce", "owen@prycebakery.example"},
    {"Okafor Print Co", "Rhea", "Okafor", "rhea@okaforprint.example"},
    {"Bergen Florist", "Lina", "Bergen", "lina@bergenflorist.example"},
    {"Holm Garden Services", "Marta", "Holm", "marta@holmgarden.example"},
};

constexpr const char* kSender = "Tallyvane Billing <billing@tallyvane-demo.example>";

bool WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

bool SetUpMail(int32_t port, const std::string& sent_log) {
    return KSSETMAILSERVER("127.0.0.1", port) == 1 && KSSETMAILSECURITY("", "", 0, 0) == 1 &&
           KSSETMAILPROXY("", 0) == 1 && KSSETFROMREPLYTO(kSender, "") == 1 &&
           KSSETMAILLOG(sent_log.c_str()) == 1 && KSSETSAVEFOLDER("") == 1 &&
           KSMAILERRORDISPLAY(0) == 1;
}

bool AddTables() {
    GLOBALERRORS.INIT(GLOBALERRORSTATUS);
    DCTINIT();
    bool ok = RELATE_CONFIG->OPEN() == Level::Benign;
    if (ok && CONFIG.Records() == 0) {
        ok = ACCESS_CONFIG->PRIMERECORD() == Level::Benign;
        CON.NAME = "Tallyvane Demo Ltd";
        ok = ok && ACCESS_CONFIG->INSERT() == Level::Benign;
    }
    RELATE_CONFIG->CLOSE();
    RELATE_CUSTOMER->SETOPENRELATED();
    ok = ok && RELATE_CUSTOMER->OPEN() == Level::Benign;
    for (const DemoCustomer& customer : kCustomers) {
        if (!ok) break;
        ok = ACCESS_CUSTOMER->PRIMERECORD() == Level::Benign;
        CUS.COMPANY = customer.company;
        CUS.FNAME = customer.first_name;
        CUS.LNAME = customer.last_name;
        CUS.EMAIL = customer.email;
        CUS.ACTIVE = "Yes";
        CUS.STATTYPE = "EMail";
        ok = ok && ACCESS_CUSTOMER->INSERT() == Level::Benign;
    }
    RELATE_CUSTOMER->CLOSE();
    DCTKILL();
    return ok;
}

bool WriteTempFiles(const fs::path& temp, const fs::path& picture) {
    std::error_code error;
    fs::copy_file(picture, temp / "logo.png", fs::copy_options::overwrite_existing, error);
    if (error) return false;
    const std::string html =
        "<html><body>\r\n"
        "<p><img src=\"logo.png\" alt=\"Tallyvane Demo Ltd\"></p>\r\n"
        "<p>Dear Mira,</p>\r\n"
        "<p>please find attached invoice <b>1001</b> of 125.00 for the engine maintenance.</p>\r\n"
        "<p>Kind regards,<br>Tallyvane Demo Ltd</p>\r\n"
        "</body></html>\r\n";
    return WriteText(temp / "INV1001.htm", html) &&
           WriteText(temp / "INV1001.txt", "Invoice 1001\r\nEngine maintenance    125.00\r\n") &&
           WriteText(temp / "INV1002.txt", "Invoice 1002\r\nBakery supplies      480.00\r\n");
}

bool AppendMail(const char* recipient, const char* copy, const char* subject,
                const std::string& body, const std::string& attachments) {
    return KSMAILAPPENDCSV("", recipient, copy, "", subject, body.c_str(), attachments.c_str()) ==
           1;
}

bool WriteMailLists(const fs::path& folder, const fs::path& temp) {
    bool ok = KSMAILCREATECSV((folder / "Sendinv.csv").c_str()) == 1;
    ok = ok && AppendMail("Mira Talbot <mira@talbotjoinery.example>", "", "Invoice 1001",
                          (temp / "INV1001.htm").string(), (temp / "INV1001.txt").string());
    ok = ok &&
         AppendMail("owen@prycebakery.example", "", "Invoice 1002",
                    "Dear Owen,\r\n\r\nplease find attached invoice 1002.\r\n\r\nKind regards,\r\n"
                    "Tallyvane Demo Ltd\r\n",
                    (temp / "INV1002.txt").string());
    ok = ok && AppendMail("Rhea Okafor, print shop", "", "Invoice 1003",
                          "Dear Rhea,\r\n\r\nyour invoice 1003 is ready.\r\n", "");
    ok = ok && KSMAILCREATECSV((folder / "Sendrem.csv").c_str()) == 1;
    ok = ok && AppendMail("lina@bergenflorist.example", "", "Reminder: invoice 0997 is due",
                          "Dear Lina,\r\n\r\ninvoice 0997 of 60.00 is due this week.\r\n", "");
    ok = ok && AppendMail("marta@holmgarden.example", "accounts@holmgarden.example",
                          "Reminder: invoice 0998 is due",
                          "Dear Marta,\r\n\r\ninvoice 0998 of 310.00 is due this week.\r\n", "");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <working folder> <SMTP port> <sent log> <picture>\n",
                     argv[0]);
        return 2;
    }
    // Paths are taken before the working folder becomes the current one.
    const fs::path folder = fs::absolute(argv[1]);
    const fs::path sent_log = fs::absolute(argv[3]);
    const fs::path picture = fs::absolute(argv[4]);
    const fs::path temp = folder / "Temp";
    std::error_code error;
    fs::create_directories(temp, error);
    if (error || ::chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "cannot use the working folder %s\n", folder.c_str());
        return 1;
    }
    const bool ok = SetUpMail(std::atoi(argv[2]), sent_log) && AddTables() &&
                    WriteTempFiles(temp, picture) && WriteMailLists(folder, temp);
    if (!ok) {
        std::fprintf(stderr, "could not prepare the working folder %s\n", folder.c_str());
        return 1;
    }
    std::printf(
        "Prepared %s: %zu customers, Sendinv.csv (3 mails), Sendrem.csv (2 mails), %zu files in "
        "Temp\n",
        folder.c_str(), std::size(kCustomers),
        static_cast<size_t>(std::distance(fs::directory_iterator(temp), fs::directory_iterator())));
    return 0;
}
