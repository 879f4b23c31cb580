/*
 * Holds the message table in a map keyed by number, together with the per-thread values that fill
 * its placeholders. Every value is read and written through ERRORSTATUSCLASS::ForThisThread. That
 * gives the status bound by INIT(status) on the calling thread, or else the thread's own
 * GLOBALERRORSTATUS. THROW records the number, builds the text with SUBSSTRING, shows it in a box
 * styled by the message's kind, and turns the answer into a Level.
 */
#include "framework/errors/error_class.h"

#include <cstdio>
#include <cstdlib>

#include "platform/message_box.h"
#include "tables/table_errors.h"

ERRORCLASS GLOBALERRORS;
thread_local ERRORSTATUSCLASS GLOBALERRORSTATUS;

namespace {

// Set only by INIT(status) on the same thread; the status given must outlive that thread's use of
// the handler.
thread_local ERRORSTATUSCLASS* t_bound_status = nullptr;

uint32_t BoxStyle(MessageKind kind) {
    switch (kind) {
    case MessageKind::Notice:
        return platform::MB_OK | platform::MB_ICONEXCLAMATION;
    case MessageKind::Question:
        // No by default, so that a box nobody answers never repeats an operation forever.
        return platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2;
    case MessageKind::Fatal:
        return platform::MB_OK | platform::MB_ICONHAND;
    }
    // Reached only for a kind outside the enum.
    return platform::MB_OK;
}

}  // namespace

ERRORSTATUSCLASS& ERRORSTATUSCLASS::ForThisThread() {
    return t_bound_status ? *t_bound_status : GLOBALERRORSTATUS;
}

ERRORCLASS::ERRORCLASS() {
    ADDERRORS(StandardMessages());
    // The default fatal action flushes every C stream, then ends the program with code 3 through
    // _Exit, which runs no destructors or exit handlers.
    fatal_action_ = [] {
        std::fflush(nullptr);
        std::_Exit(3);
    };
}

void ERRORCLASS::INIT() {
    // Drops any messages added through ADDERRORS, leaving only the standard table.
    messages_.clear();
    ADDERRORS(StandardMessages());
}

void ERRORCLASS::INIT(ERRORSTATUSCLASS& status) {
    INIT();
    t_bound_status = &status;
}

void ERRORCLASS::KILL() {
    // After KILL every number is unknown, and THROW shows "Unknown error n" as a notice titled
    // "Error".
    messages_.clear();
}

void ERRORCLASS::ADDERRORS(std::span<const ErrorMessage> messages) {
    // A later message with the same number replaces the earlier one.
    for (const ErrorMessage& m : messages) messages_[m.id] = m;
}

const ErrorMessage* ERRORCLASS::FIND(int id) const {
    const auto it = messages_.find(id);
    // The pointer refers into the table, so INIT or KILL clearing it leaves the pointer dangling.
    return it == messages_.end() ? nullptr : &it->second;
}

ERRORSTATUSCLASS& ERRORCLASS::Status() const {
    return ERRORSTATUSCLASS::ForThisThread();
}

void ERRORCLASS::SETPROCEDURENAME(std::string_view name) {
    Status().procedure_name.assign(name);
}
std::string ERRORCLASS::GETPROCEDURENAME() const {
    return Status().procedure_name;
}
void ERRORCLASS::SETFILE(std::string_view file) {
    Status().file.assign(file);
}
void ERRORCLASS::SETFIELD(std::string_view field) {
    Status().field.assign(field);
}
void ERRORCLASS::SETKEY(std::string_view key) {
    Status().key.assign(key);
}
void ERRORCLASS::SETMESSAGE(std::string_view message) {
    Status().message.assign(message);
}
int ERRORCLASS::GETLASTID() const {
    return Status().last_id;
}

void ERRORCLASS::SetFatalAction(std::function<void()> action) {
    fatal_action_ = std::move(action);
}

std::string ERRORCLASS::SUBSSTRING(int id) const {
    const ErrorMessage* m = FIND(id);
    if (!m) return "Unknown error " + std::to_string(id);
    const ERRORSTATUSCLASS& st = Status();
    // These values are read fresh on every call, so the error text and code are always the
    // thread's latest table error.
    const std::pair<std::string_view, std::string> values[] = {
        {"%File", st.file},
        {"%Field", st.field},
        {"%Key", st.key},
        {"%Message", st.message},
        {"%ErrorText", tables::ErrorTextForDisplay()},
        {"%ErrorCode", std::to_string(tables::ErrorCode())},
        {"%Procedure", st.procedure_name},
    };
    // One pass from left to right, so text put in is never searched again.
    std::string out;
    const std::string& text = m->text;
    // A '%' that starts no known name is copied as it is. With file "CUSTOMER", "creating %File."
    // becomes "creating CUSTOMER.".
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '%') {
            for (const auto& [name, value] : values) {
                if (text.compare(i, name.size(), name) == 0) {
                    out += value;
                    i += name.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

int ERRORCLASS::THROW(int id) {
    // The number is recorded even when it is unknown.
    Status().last_id = id;
    const ErrorMessage* m = FIND(id);
    const MessageKind kind = m ? m->kind : MessageKind::Notice;
    std::string text = SUBSSTRING(id);
    // Because this runs after substitution, a '|' inside a filled value also becomes a line break.
    for (char& c : text) {
        if (c == '|') c = '\n';
    }
    const int answer = platform::MessageBox(text, m ? m->title : "Error", BoxStyle(kind));
    switch (kind) {
    case MessageKind::Notice:
        return Level::Notify;
    case MessageKind::Question:
        // Any answer other than Yes counts as No.
        return answer == platform::IDYES ? Level::Benign : Level::Cancel;
    case MessageKind::Fatal:
        // The return below is reached only when the fatal action returns.
        fatal_action_();
        return Level::Fatal;
    }
    return Level::Notify;
}

int ERRORCLASS::THROWMESSAGE(int id, std::string_view message) {
    // The message stays in the thread's status, so later messages that use %Message see it too.
    SETMESSAGE(message);
    return THROW(id);
}
