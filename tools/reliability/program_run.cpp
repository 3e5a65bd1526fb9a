/*
 * Runs the program's entry in this process against one folder and records what the run left there.
 * RunProgramInFolder removes earlier outputs, writes the setup's files and picks a record store: a
 * map seeded from the setup or files under registry/, optionally wrapped to refuse writes. It
 * hands the entry a factory that builds a FolderHost over the folder, that store and a
 * FaultingFileSystem. After the entry returns, logs, trace, flash, traffic, records and the file
 * system's call list are read into a RunRecord, and RunFolder supplies a unique temporary folder
 * for each run.
 */
#include "reliability/program_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>

#include "entry/program_options.h"
#include "platform/file_record_store.h"
#include "platform/native_host.h"
#include "platform/virtual/virtual_host.h"

namespace nuv::reliability {

namespace fs = std::filesystem;

namespace {

const std::string kClosedItself = "simulation: the program closed its window";

// Reads what the store holds; every write and removal is refused.
class WriteRefusingRecords : public RecordStore {
public:
    explicit WriteRefusingRecords(RecordStore& store) : store_(store) {}
    // Refusals report failure through reason instead of throwing and never reach the wrapped
    // store, which must outlive this wrapper.
    bool WriteString(const std::string&, const std::string&, const std::string&, std::string& reason) override {
        reason = "Access is denied.";
        return false;
    }
    RecordRead ReadString(const std::string& keyPath, const std::string& valueName, std::string& value,
                          std::string& reason) override {
        return store_.ReadString(keyPath, valueName, value, reason);
    }
    bool RemoveValue(const std::string&, const std::string&, std::string& reason) override {
        reason = "Access is denied.";
        return false;
    }

private:
    RecordStore& store_;
};

// The host the entry is given: the run's folder as the executable's and the
// working folder, the run's file system and record store, the standard
// streams going to the caller's sink; all of them outlive the host.
class FolderHost : public NativeHost {
public:
    // virtualHost_ is declared first, so its clock, loop, profiles and devices exist when host_ is
    // built from them; the folder is passed twice, as the executable's folder and the working
    // folder.
    FolderHost(const std::string& folder, std::vector<std::string> args, std::optional<DeviceServices> devices,
               SystemServices& streams, RecordStore& records, FaultingFileSystem& files)
        : virtualHost_(folder, {}, devices),
          files_(files),
          folder_(folder),
          host_{virtualHost_.clock, virtualHost_.loop,  virtualHost_.profiles,
                records,            streams,            files,
                virtualHost_.host.devices, std::move(args), folder, folder} {}
    Host& host() override { return host_; }
    // Every run has a folder, and so a simulated device, of its own: the
    // lock is taken unless a fault keeps its file from being made.
    UpdateLockResult LockUpdates(const std::vector<std::string>&) override {
        // The folder ends with a separator, so plain concatenation names a file inside it.
        const std::string where = folder_ + "update.lock";
        // TakeLock returns a reason only on failure; a default result means the lock was taken.
        if (const std::optional<std::string> reason = files_.TakeLock(where))
            return {UpdateLockState::Unavailable, where, *reason};
        return {};
    }

private:
    VirtualHost virtualHost_;
    FaultingFileSystem& files_;
    std::string folder_;
    Host host_;
};

const char* const kStoreFolder = "registry";
const char* const kStoreRoot = "registry/HKEY_LOCAL_MACHINE";

// The store's files replace whatever the folder held.
void WriteStore(const fs::path& folder, const std::map<std::string, std::string>& files) {
    std::error_code ignored;
    // Errors are ignored. Removing first means the store holds only the given files, and the
    // HKEY_LOCAL_MACHINE root exists even when files is empty.
    fs::remove_all(folder / kStoreFolder, ignored);
    fs::create_directories(folder / kStoreRoot, ignored);
    for (const auto& [name, bytes] : files) {
        // Names may contain subfolders, which are made before the file is written.
        fs::create_directories((folder / kStoreFolder / name).parent_path(), ignored);
        std::ofstream(folder / kStoreFolder / name, std::ios::binary | std::ios::trunc) << bytes;
    }
}

// The store's files, and the values they hold ("key\\value" names).
void ReadStore(const fs::path& folder, RunRecord& record) {
    std::error_code ignored;
    const fs::path store = folder / kStoreFolder;
    // With an error code, a missing store folder yields the end iterator, so the loop reads
    // nothing instead of throwing.
    for (auto it = fs::recursive_directory_iterator(store, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        if (!it->is_regular_file(ignored)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        record.storeFiles[it->path().lexically_relative(store).generic_string()] = bytes;
        // A file at registry/HKEY_LOCAL_MACHINE/A/B is recorded under "A\B", the same key\value
        // form the memory store uses.
        std::string value = it->path().lexically_relative(folder / kStoreRoot).generic_string();
        std::replace(value.begin(), value.end(), '/', '\\');
        record.records[value] = bytes;
    }
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// rfind from position 0 matches only a prefix at the start of the name.
bool IsResultLog(const fs::path& path) { return path.filename().string().rfind("NUVDRAVlog", 0) == 0; }

// What an earlier run left that this run's record would otherwise mix up.
void RemoveEarlierOutputs(const fs::path& folder) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (IsResultLog(entry.path())) fs::remove(entry.path(), ignored);
    // Each of these is a file a run may write, so its presence after the run shows this run wrote
    // it; trace and traffic are read only when they exist.
    fs::remove(folder / "Mesaage.log", ignored);
    fs::remove(folder / "flashbin.000", ignored);
    fs::remove(folder / kTrafficFile, ignored);
    fs::remove(folder / kReportFile, ignored);
    fs::remove(folder / (std::string(kReportFile) + ".partial"), ignored);
}

// Each file is the setup's, or absent when the setup has none.
void WriteSetup(const fs::path& folder, const RunSetup& setup) {
    std::error_code ignored;
    const auto put = [&](const char* name, const std::string& bytes) {
        // An empty member removes the file, so an earlier setup's file never lingers; an empty
        // flash leaves no flash.img.
        if (bytes.empty()) {
            fs::remove(folder / name, ignored);
        } else {
            WriteFile(folder / name, bytes);
        }
    };
    put(kHubFile, setup.hubText);
    put("DRAV.ini", setup.configText);
    put(kImageFile, std::string(setup.image.begin(), setup.image.end()));
    put(kFlashFile, std::string(setup.flash.begin(), setup.flash.end()));
    // Extra files come last, so one named like a file above overwrites it, and nothing here
    // removes them before a later run.
    for (const auto& [name, bytes] : setup.extraFiles) WriteFile(folder / name, bytes);
}

// Result logs are named by their time, so the names sort oldest first.
std::vector<std::string> ResultLogTexts(const fs::path& folder) {
    std::vector<fs::path> logs;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (IsResultLog(entry.path())) logs.push_back(entry.path());
    std::sort(logs.begin(), logs.end());
    std::vector<std::string> texts;
    for (const fs::path& log : logs) texts.push_back(ReadFile(log));
    return texts;
}

std::string LastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
    const size_t start = trimmed.rfind('\n');
    return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

}  // namespace

RunSetup SilentUpdate(std::string hubText, std::string configText, std::vector<uint8_t> image,
                      std::vector<uint8_t> flash) {
    RunSetup setup;
    setup.hubText = std::move(hubText);
    setup.configText = std::move(configText);
    setup.image = std::move(image);
    setup.flash = std::move(flash);
    return setup;
}

RunRecord RunProgramInFolder(const std::string& folder, const RunSetup& setup) {
    const fs::path root(folder);
    // Stale outputs go before the setup is written and the run starts, so every output read
    // afterwards is this run's.
    RemoveEarlierOutputs(root);
    WriteSetup(root, setup);

    std::vector<std::string> args = setup.switches;
    // The setup's switches come first, followed by the simulation and virtual-time options.
    args.push_back("--simulate=" + (root / kHubFile).string());
    args.push_back("--virtual-time");
    std::ostringstream printed;   // what --help or --version would print; the runs pass neither
    std::ostringstream errors;
    RecordingSystemServices streams;
    const std::unique_ptr<FileSystem> native = MakeNativeFileSystem();
    FaultingFileSystem files(*native, folder, setup.fileFault);
    MemoryRecordStore memory;
    memory.values = setup.records;
    // Store files are written before FileRecordStore is made over the same root; inFiles is built
    // even when the memory store is used.
    if (setup.recordFiles) WriteStore(root, setup.storeFiles);
    FileRecordStore inFiles((root / kStoreRoot).string(), files);
    RecordStore& records = setup.recordFiles ? static_cast<RecordStore&>(inFiles) : memory;
    WriteRefusingRecords readOnly(records);
    RecordStore& store = setup.recordsRefuseWrites ? static_cast<RecordStore&>(readOnly) : records;
    // The factory captures locals by reference; they stay alive for the whole entry call below,
    // during which the host is built.
    const NativeHostFactory makeHost = [&](std::vector<std::string> hostArgs, std::optional<DeviceServices> devices) {
        return std::unique_ptr<NativeHost>(
            std::make_unique<FolderHost>(folder, std::move(hostArgs), devices, streams, store, files));
    };
    RunRecord record;
    record.exitCode = RunWithProgramOptions(std::move(args), makeHost, printed, errors);
    record.output = streams.stdoutText;
    // The program's own lines first, then the entry's, the last of which says how the run ended.
    record.errors = streams.stderrText + errors.str();
    record.endLine = LastLine(record.errors);
    record.resultLogs = ResultLogTexts(root);
    if (fs::exists(root / "Mesaage.log")) record.trace = ReadFile(root / "Mesaage.log");
    // A missing flash file reads as empty, giving an empty record.flash.
    const std::string flash = ReadFile(root / kFlashFile);
    record.flash.assign(flash.begin(), flash.end());
    // With refused writes, the memory map comes back as it was seeded, since the wrapper never
    // passes writes to it.
    if (setup.recordFiles) {
        ReadStore(root, record);
    } else {
        record.records = memory.values;
    }
    // These cover every operation routed through the faulting file system during the run, the lock
    // included.
    record.fileCalls = files.calls();
    record.fileFaultInjected = files.injected();
    record.powerCut = files.powerCut();
    if (fs::exists(root / kTrafficFile)) record.traffic = ReadFile(root / kTrafficFile);
    return record;
}

std::vector<uint8_t> ReadRunFile(const std::string& folder, const std::string& name) {
    const std::string bytes = ReadFile(fs::path(folder) / name);
    return {bytes.begin(), bytes.end()};
}

bool ProgramClosedItself(const RunRecord& run) { return run.endLine.rfind(kClosedItself, 0) == 0; }

RunFolder::RunFolder(const std::string& label) {
    // The process-wide atomic counter keeps names distinct even when two folders get the same
    // clock stamp, across threads too.
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path root = fs::temp_directory_path() /
                          ("nuv-" + label + "-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    fs::create_directories(root);
    // Appending an empty path adds the trailing separator that RunProgramInFolder requires.
    path_ = (root / "").string();
}

RunFolder::~RunFolder() {
    // After Keep, the folder and its content stay on disk.
    if (keep_) return;
    std::error_code ignored;
    // Removal errors are ignored instead of reported.
    fs::remove_all(path_, ignored);
}

}  // namespace nuv::reliability
