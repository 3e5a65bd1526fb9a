/*
 * Collects record lines in memory and writes them to the file in blocks. Open truncates the file
 * and queues the header, a legend line and the start line. Add appends one call line stamped with
 * the clock's tick at return and the time since madeAt. Finish adds the end line, writes
 * everything out and closes the file. Any open, write or close failure goes to GiveUp, which drops
 * what is held, stops all later additions and reports on errors only the first time.
 */
#include "sim/call_record_writer.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "sim/call_record.h"

namespace nuv::sim {

CallRecordWriter::CallRecordWriter(std::string path, Clock& clock, RecordClock kind, std::ostream& errors)
    : path_(std::move(path)), clock_(clock), kind_(kind), errors_(errors) {
    // A block plus headroom, so the lines added after kBlockSize is passed and before the next
    // WriteOutIfFull usually fit without the buffer growing.
    buffer_.reserve(kBlockSize + 1024);
}

void CallRecordWriter::Open() {
    // Binary: the same LF-ended lines on every host.
    errno = 0;
    file_.open(path_, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file_.is_open()) return GiveUp(errno != 0 ? std::strerror(errno) : "it cannot be opened");
    open_ = true;
    buffer_ += kCallRecordHeader;
    buffer_ += "\n; tick at return, +ms the call took, service, call and arguments = result, out-arguments, "
               "err=last error\n";
    buffer_ += FormatStartLine(clock_.TickCount(), kind_);
    buffer_ += '\n';
}

void CallRecordWriter::Add(const std::string& callAndResults, uint32_t madeAt) {
    if (!open_) return;
    const uint32_t now = clock_.TickCount();
    // Unsigned subtraction keeps the time taken right across a wrap of the tick counter: madeAt
    // 0xFFFFFFF0 and now 0x10 give 0x20.
    AppendCallLine(buffer_, now, now - madeAt, callAndResults);
    buffer_ += '\n';
}

void CallRecordWriter::Finish() {
    if (!open_) return;
    buffer_ += FormatEndLine(clock_.TickCount());
    buffer_ += '\n';
    WriteOut();
    // WriteOut may have given up already; close and its check run only while the record is still
    // open.
    if (open_) file_.close();
    if (open_ && file_.fail()) GiveUp(errno != 0 ? std::strerror(errno) : "closing it failed");
    open_ = false;
}

void CallRecordWriter::WriteOut() {
    if (!open_ || buffer_.empty()) return;
    errno = 0;
    file_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    file_.flush();
    buffer_.clear();
    if (!file_) GiveUp(errno != 0 ? std::strerror(errno) : "writing failed");
}

void CallRecordWriter::GiveUp(const std::string& why) {
    // Cleared first, so the destructor's Finish and any later Add do nothing.
    open_ = false;
    buffer_.clear();
    buffer_.shrink_to_fit();
    if (failed_) return;
    failed_ = true;
    errors_ << "record: \"" << path_ << "\" cannot be written (" << why
            << "); the run goes on without its record" << std::endl;
}

}  // namespace nuv::sim
