#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace kalorvis::testing_support {

// A test that runs in one time zone (TZ) and puts the one it found back.
class InTimeZone : public ::testing::Test {
  protected:
    explicit InTimeZone(std::string zone) : zone_(std::move(zone)) {}
    void SetUp() override {
        const char* found = std::getenv("TZ");
        saved_ = found ? std::optional<std::string>(found) : std::nullopt;
        ::setenv("TZ", zone_.c_str(), 1);
        ::tzset();
    }
    void TearDown() override {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    std::string zone_;
    std::optional<std::string> saved_;
};

}  // namespace kalorvis::testing_support
