#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kalorvis::testing_support {

// A pseudo-terminal made by a test: the test plays the device on the master
// side, the code under test opens slavePath(). A raw slave descriptor is kept
// open so the master sees no hang-up before the line is opened.
class PtyPair {
  public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    // Writes all bytes to the master (blocking as the terminal fills up).
    void send(const std::vector<std::uint8_t>& bytes);
    // Reads from the master what the code under test wrote, until count bytes
    // have come or the deadline ends.
    std::vector<std::uint8_t> receive(
        std::size_t count, std::chrono::milliseconds deadline = std::chrono::milliseconds(3000));
    // Takes the device away: the slave side hangs up.
    void closeMaster();
    // Closes the test's own slave descriptor.
    void closeSlave();

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

}  // namespace kalorvis::testing_support
