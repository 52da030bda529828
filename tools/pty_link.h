#pragma once

#include <string>

namespace kalorvis::emu {

// A symbolic link to the emulator's terminal at a path the user chose, as
// udev makes one for a real adapter: an emulator started again with the same
// path is the same port come back.
//
// The constructor makes the link, replacing a symbolic link already there
// (one left behind by an emulator that was killed) in one step, so a program
// that opens the path never finds it missing; anything else at the path is
// left alone and the constructor throws std::runtime_error. The destructor
// removes the link, unless it no longer leads to this terminal (another
// emulator has taken the path over since).
class PtyLink {
  public:
    PtyLink(std::string linkPath, std::string target);
    ~PtyLink();
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;

    const std::string& path() const { return linkPath_; }

  private:
    std::string linkPath_;
    std::string target_;
};

}  // namespace kalorvis::emu
