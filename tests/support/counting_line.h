#pragma once

#include <memory>
#include <string>

#include "platform/serial_line.h"

namespace kalorvis::testing_support {

// A serial line that passes everything on to another and counts the
// attempts to open it, so a test can tell that the port is tried once per
// request and never in a loop.
class CountingLine final : public SerialLine {
  public:
    CountingLine(std::unique_ptr<SerialLine> inner, int& opens)
        : inner_(std::move(inner)), opens_(opens) {}

    void open() override {
        ++opens_;
        inner_->open();
    }
    void close() override { inner_->close(); }
    bool connected() const override { return inner_->connected(); }
    bool failed() const override { return inner_->failed(); }
    std::size_t write(const std::uint8_t* data, std::size_t count) override {
        return inner_->write(data, count);
    }
    std::size_t read(std::uint8_t* buffer, std::size_t count) override {
        return inner_->read(buffer, count);
    }
    void clear(bool input, bool output) override { inner_->clear(input, output); }
    std::size_t inputCount() const override { return inner_->inputCount(); }
    void setRxFlagHandler(std::function<void()> handler) override {
        inner_->setRxFlagHandler(std::move(handler));
    }
    std::string portName() const override { return inner_->portName(); }
    void setPortName(std::string portName) override { inner_->setPortName(std::move(portName)); }

  private:
    std::unique_ptr<SerialLine> inner_;
    int& opens_;
};

}  // namespace kalorvis::testing_support
