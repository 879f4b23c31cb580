// A scratch working folder with the calling thread's dictionary built, the error handler set
// up and every message box recorded and answered by script.
#pragma once

#include <gtest/gtest.h>

#include "dictionary/dictionary.h"
#include "platform/message_box.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/tables_scratch.h"

class DictionaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        GLOBALERRORS.INIT(GLOBALERRORSTATUS);
        platform::SetMessageBoxProvider(&boxes);
        DCTINIT();
    }
    void TearDown() override {
        DCTKILL();
        platform::SetMessageBoxProvider(nullptr);
    }

    tables_test::ScratchFolder folder;
    test_support::ScriptedMessageBoxProvider boxes;
};
