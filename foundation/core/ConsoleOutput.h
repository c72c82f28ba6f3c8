#pragma once
// The standard output of a console driver, checked when the driver ends. Output is buffered and mostly
// written out only after main has returned its code, so a write that failed (a full disk, /dev/full, a
// file past its size limit, a closed pipe whose signal is ignored) would go unseen and the driver would
// exit 0 with its output lost. Every console driver starts with:
//
//     int main(int argc, char **argv)
//     {
//         qx::CheckOutputAtExit(); // before anything is written
//         ...
//
// At exit the standard output is flushed; when that or any earlier write to it failed, the driver says
// so on stderr ("the output could not be written: No space left on device") and ends with code 1,
// whatever code main returned. Output flushed after main (a function-local QTextStream on stdout made
// later) is flushed before the check.
namespace qx {

void CheckOutputAtExit();

} // namespace qx
