// Prepares a demonstration working folder for Loadmere: a settings record, eight customers in
// CUSTOMER.TPS (with their addresses, phones and notes) and an "import.txt" of five pipe-delimited
// customers.
//   loadmere_demo_prepare <folder>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "dictionary/dictionary.h"
#include "import/customer_import.h"

namespace {

// Each line holds thirteen fields in the order SetImportedCustomer reads them (company through
// email), then a trailing "|". Where a value is absent, such as the second address or the fax, the
// field is empty and two delimiters meet.
constexpr const char* kImportLines =
    "Harbor Lights Bakery|Maria|Santos|14 Quay Road||Portland|ME|4101|2500.00|Maria "
    "Santos|2075550142|2075550143|orders@harborlights.example|\n"
    "Northfield Hardware|Tom|Becker|210 Elm Street|Unit 4|Northfield|MN|55057|1200.50|Tom "
    "Becker|5075550177|5075550178|tom@northfieldhw.example|\n"
    "Blue Ridge Dental|Alice|Nguyen|88 Summit Ave||Asheville|NC|28801|0|Front "
    "Desk|8285550190||billing@blueridgedental.example|\n"
    "Cedar & Pine Landscaping|Raj|Patel|5 Mill Lane||Boulder|CO|80302|750.25|Raj "
    "Patel|3035550111|3035550112|raj@cedarpine.example|\n"
    "Lakeside Books|Emma|Frost|3 Shore Drive||Madison|WI|53703|300.00|Emma "
    "Frost|6085550133||emma@lakesidebooks.example|\n";

// Only the values that differ between demo customers. Address, email, contact, credit and notes
// are built from these values and the running number in main.
struct DemoCustomer {
    const char* company;
    const char* first;
    const char* last;
    const char* city;
    const char* state;
    int zip;
    const char* phone;
    const char* stattype;
};
const DemoCustomer kCustomers[] = {
    {"Acme Tools", "Ann", "Walker", "Dover", "DE", 19901, "3025550101", "EMail"},
    {"Bolt Supply", "Ben", "Ortiz", "Camden", "NJ", 8101, "8565550122", "Paper"},
    {"Corner Cafe", "Cara", "Liu", "Salem", "OR", 97301, "5035550133", "Both"},
    {"Delta Printing", "Dan", "Moss", "Macon", "GA", 31201, "4785550144", "EMail"},
    {"Evergreen Farms", "Eve", "Hart", "Yakima", "WA", 98901, "5095550155", "EMail"},
    {"Fulton Electric", "Finn", "Baker", "Fulton", "NY", 13069, "3155550166", "Paper"},
    {"Granite Auto Body", "Gail", "Young", "Barre", "VT", 5641, "8025550177", "EMail"},
    {"Hilltop Veterinary", "Hal", "Evans", "Helena", "MT", 59601, "4065550188", "Both"},
};

}  // namespace

// Returns 2 when the argument count is wrong or the folder cannot be entered, 1 when any table or
// file step failed, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) return 2;
    // The folder is created if needed before chdir. The tables and import.txt below are then made
    // in it through relative paths.
    std::filesystem::create_directories(argv[1]);
    if (chdir(argv[1]) != 0) return 2;
    GLOBALERRORS.INIT(GLOBALERRORSTATUS);
    DCTINIT();
    // The configuration record is added only when both tables opened, and every later step folds
    // its outcome into ok.
    bool ok = RELATE_CONFIG->OPEN() == Level::Benign && RELATE_CUSTOMER->OPEN() == Level::Benign;
    if (ok) {
        CONFIG.Clear();
        CON.NAME = "Tallyvane Demo Company";
        CON.CITY = "Springfield";
        CON.STATE = "IL";
        ok = CONFIG.Add();
    }
    // Customers are numbered 1 to 8, so an import afterwards starts at 9. For customer 3 the
    // address is "30 Main Street" and the credit 750.0.
    int32_t number = 0;
    for (const DemoCustomer& c : kCustomers) {
        CUSTOMER.Clear();
        CUS.CUSNUM = ++number;
        CUS.COMPANY = c.company;
        CUS.FNAME = c.first;
        CUS.LNAME = c.last;
        CUS.CONTACT = std::string(c.first) + " " + c.last;
        CUS.ADDRESS = std::to_string(10 * number) + " Main Street";
        CUS.CITY = c.city;
        CUS.STATE = c.state;
        CUS.ZIP = c.zip;
        CUS.PHONE = c.phone;
        CUS.EMAIL = std::string("billing@") + c.city + ".example";
        CUS.CREDIT = 250.0 * number;
        CUS.RESEND = 14;
        CUS.NETDATE = 30;
        CUS.WARNING = 7;
        CUS.ACTIVE = "Yes";
        CUS.STATTYPE = c.stattype;
        CUS.ADDEDBY = "Demo";
        CUS.ADDEDDATE = loadmere::Today();
        CUS_CUSNOTES = std::string("Invoices by e-mail to the billing address.\nCall ") + c.first +
                       " before changing the terms.";
        // Once ok is false, the short-circuit skips the remaining adds, although the loop still
        // fills the buffer.
        ok = ok && CUSTOMER.Add();
    }
    // The tables are closed and the dictionary released before import.txt is written, even when a
    // step failed.
    RELATE_CUSTOMER->CLOSE();
    RELATE_CONFIG->CLOSE();
    DCTKILL();
    // The import file is written in the new folder. ok requires fopen, fputs and fclose all to
    // succeed, and the file is closed even if fputs failed.
    FILE* f = std::fopen(loadmere::kImportFile, "w");
    ok = ok && f && std::fputs(kImportLines, f) >= 0;
    if (f) ok = std::fclose(f) == 0 && ok;
    std::printf(ok ? "prepared %s\n" : "could not prepare %s\n", argv[1]);
    return ok ? 0 : 1;
}
