// A write past the file-size limit (ulimit -f) raises SIGXFSZ in the thread
// that wrote, which by default ends the process and leaves every frame in
// progress unfinished. The renderer catches it instead: the write then fails
// with EFBIG, and so does the frame. The catches are counted per thread,
// since some writers let a failed write pass unnoticed.
#pragma once

namespace lunsen::cli {

// Installs the handler; once, before any frame is written.
void CatchFileSizeSignal();

// How many writes of the calling thread went past the limit so far.
unsigned FileSizeSignals();

}  // namespace lunsen::cli
