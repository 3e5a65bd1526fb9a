/*
 * Records a run's device-service calls when a record path is given, and runs the program on the
 * native host either way. RunRecord builds its Parts in order: the writer is opened, recording
 * services are placed over the host's devices and feed that writer, and the host's window, if any,
 * is wrapped. It then copies the host with the recording services and wrapped window swapped in.
 * The record is finished after the run, and the destructor calls Finish again, so the record is
 * also written when the run ends by an exception.
 */
#include "entry/run_record.h"

#include <utility>

#include "entry/console_run.h"
#include "sim/call_record_writer.h"
#include "sim/recording_services.h"

namespace nuv {

namespace {

// The host's window as it is, except that the end of the session writes the
// record out before the system may end the process.
class SessionEndFlush : public WindowView {
public:
    SessionEndFlush(WindowView& inner, sim::CallRecordWriter& writer) : inner_(inner), writer_(writer) {}

    void Attach(Describe describe) override { inner_.Attach(std::move(describe)); }
    void ShowErrorMessage(const std::string& text) override { inner_.ShowErrorMessage(text); }
    std::optional<std::string> ChooseFile(const std::string& filter) override { return inner_.ChooseFile(filter); }
    bool OnScreen() const override { return inner_.OnScreen(); }
    // The program's own ending handler runs first and the writer flushes after it, so calls made
    // while ending are in the record. A null handler is passed on as null, and no flush hook is
    // installed.
    void AttachSessionEnd(std::function<void()> ending) override {
        if (!ending) return inner_.AttachSessionEnd(nullptr);
        inner_.AttachSessionEnd([this, ending = std::move(ending)] {
            ending();
            writer_.Flush();
        });
    }
    void HoldSessionEnd(const std::string& reason) override { inner_.HoldSessionEnd(reason); }
    void ReleaseSessionEnd() override { inner_.ReleaseSessionEnd(); }

private:
    WindowView& inner_;
    sim::CallRecordWriter& writer_;
};

// Every field but devices and window is copied from host. The braces follow Host's field order, so
// a reordered Host must be matched here.
Host WithDevices(const Host& host, DeviceServices devices, WindowView* window) {
    return {host.clock, host.loop, host.profiles, host.records, host.system, host.files,
            devices,    host.args, host.exeDir,   host.workDir, window};
}

}  // namespace

struct RunRecord::Parts {
    // The writer is declared before recording and is built first, so it exists when recording is
    // handed it.
    Parts(const std::string& path, const Host& host, sim::RecordClock clock, std::ostream& errors)
        : writer(path, host.clock, clock, errors), recording(host.devices, writer) {
        writer.Open();
        if (host.window != nullptr) window = std::make_unique<SessionEndFlush>(*host.window, writer);
    }
    sim::CallRecordWriter writer;
    sim::RecordingServices recording;
    std::unique_ptr<SessionEndFlush> window;
};

// parts_ is declared before host_, so host_'s initializer can read it. With an empty path, host_
// is the given host unchanged.
RunRecord::RunRecord(const std::string& path, const Host& host, sim::RecordClock clock, std::ostream& errors)
    : parts_(path.empty() ? nullptr : std::make_unique<Parts>(path, host, clock, errors)),
      host_(parts_ ? WithDevices(host, parts_->recording.services(), parts_->window.get()) : host) {}

RunRecord::~RunRecord() { Finish(); }

void RunRecord::Finish() {
    if (parts_) parts_->writer.Finish();
}

uint32_t RunOnNativeHostRecorded(NativeHost& native, const std::string& recordPath, std::ostream& errors) {
    // Without a path no RunRecord is made, and the native host's own host is used.
    if (recordPath.empty()) return RunOnNativeHost(native);
    RunRecord record(recordPath, native.host(), sim::RecordClock::Real, errors);
    const uint32_t code = RunOnNativeHost(native, record.host());
    record.Finish();
    return code;
}

}  // namespace nuv
