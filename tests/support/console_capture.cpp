/*
 * Copies each posted line into a list under a mutex, so one thread may post while another reads.
 * The constructor registers record with this object as its data, the destructor unregisters it,
 * and the readers return copies that later posts do not change.
 */
#include "tests/support/console_capture.h"

ConsoleCapture::ConsoleCapture() {
  zek_kernel_init();
  zek_console_setcapture(&ConsoleCapture::record, this);
}
ConsoleCapture::~ConsoleCapture() { zek_console_setcapture(nullptr, nullptr); }

void ConsoleCapture::record(void *data, t_object *obj, long kind, const char *text) {
  auto *self = static_cast<ConsoleCapture *>(data);
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->lines_.push_back({obj, kind, text});
}
std::vector<PostedLine> ConsoleCapture::lines() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}
std::vector<std::string> ConsoleCapture::texts() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (auto &l : lines_) out.push_back(l.text);
  return out;
}
void ConsoleCapture::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}
