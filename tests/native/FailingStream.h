// A stream buffer that gives a text and then fails, for readers that must tell a failed read
// from the end of their file.
#pragma once

#include <ios>
#include <streambuf>
#include <string>
#include <type_traits>
#include <utility>

namespace lumisect::test {

// Gives `text`, then throws `Failure` where the reader asks for more: std::bad_alloc stands for
// memory that ran out, std::ios_base::failure for a device that failed.
template <class Failure> class FailingStreamBuf : public std::streambuf {
public:
    explicit FailingStreamBuf(std::string text) : m_text(std::move(text)) {
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
    }

protected:
    int_type underflow() override {
        if constexpr (std::is_same_v<Failure, std::ios_base::failure>) {
            throw std::ios_base::failure("the read failed");
        } else {
            throw Failure();
        }
    }

private:
    std::string m_text;
};

} // namespace lumisect::test
