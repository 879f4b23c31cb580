// PROCEDURE's opening and closing around a procedure's own PREPARE and RELEASE: the procedure's
// name for the error handler while it runs, the request taken from GLOBALREQUEST, the request
// globals cleared for the procedure's own calls, and RELEASE after the loop however PREPARE
// ended. The procedure opens no window, so its loop ends at once.
#include <gtest/gtest.h>

#include <string>

#include "framework/errors/error_class.h"
#include "framework/procedure/procedure.h"

namespace {

using namespace framework;

struct Seen {
    std::string name_in_prepare;
    std::string name_in_release;
    uint8_t request = 0;
    uint8_t original_request = 0;
    uint8_t global_request = 0xff;
    uint8_t global_response = 0xff;
    int32_t* vcr_request = nullptr;
    bool released = false;
};

class Probe : public PROCEDURE<WINDOWMANAGER> {
public:
    Probe(uint8_t prepared, Seen& seen) : PROCEDURE("probe"), prepared_(prepared), seen_(seen) {}

protected:
    uint8_t PREPARE() override {
        seen_.name_in_prepare = GLOBALERRORS.GETPROCEDURENAME();
        seen_.request = REQUEST;
        seen_.original_request = ORIGINALREQUEST;
        seen_.global_request = GLOBALREQUEST;
        seen_.global_response = GLOBALRESPONSE;
        seen_.vcr_request = VCRREQUESTOF();
        return prepared_;
    }
    void RELEASE() override {
        seen_.released = true;
        seen_.name_in_release = GLOBALERRORS.GETPROCEDURENAME();
    }

private:
    uint8_t prepared_;
    Seen& seen_;
};

TEST(Procedure, OpensAndClosesAroundItsOwnSteps) {
    struct Case {
        const char* name;
        uint8_t prepared;  // what PREPARE returns
        uint8_t request;   // what the caller put into GLOBALREQUEST
    } cases[] = {
        {"a procedure that goes on to its loop", Level::Benign, 0},
        {"a view request", Level::Benign, VIEWRECORD},
        {"a preparation that ends the procedure", Level::Notify, DELETERECORD},
    };
    for (const Case& c : cases) {
        GLOBALERRORS.SETPROCEDURENAME("caller");
        GLOBALREQUEST = c.request;
        GLOBALRESPONSE = REQUESTCOMPLETED;
        Seen seen;
        Probe probe(c.prepared, seen);
        EXPECT_EQ(probe.RUN(), REQUESTCANCELLED) << c.name;
        EXPECT_EQ(seen.name_in_prepare, "probe") << c.name;
        EXPECT_EQ(seen.request, c.request) << c.name;
        EXPECT_EQ(seen.original_request, c.request) << c.name;
        EXPECT_EQ(seen.global_request, 0) << c.name;
        EXPECT_EQ(seen.global_response, 0) << c.name;
        EXPECT_EQ(seen.vcr_request, &VCRREQUEST) << c.name;
        EXPECT_TRUE(seen.released) << c.name;
        EXPECT_EQ(seen.name_in_release, "probe") << c.name;
        EXPECT_EQ(GLOBALERRORS.GETPROCEDURENAME(), "") << c.name;
    }
}

TEST(Procedure, ASecondKillReleasesNothingMore) {
    Seen seen;
    Probe probe(Level::Benign, seen);
    probe.RUN();
    seen.released = false;
    GLOBALERRORS.SETPROCEDURENAME("caller");
    EXPECT_EQ(probe.KILL(), Level::Notify);
    EXPECT_FALSE(seen.released);
    EXPECT_EQ(GLOBALERRORS.GETPROCEDURENAME(), "caller");
}

}  // namespace
