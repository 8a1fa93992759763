#pragma once

// Reads a fuzz input a byte at a time; past its end every byte reads as 0, so any input,
// however short, decodes to some case.

#include <cstddef>
#include <cstdint>

class ByteReader {
  public:
    ByteReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    uint8_t Byte() {
        if (m_Size == 0) {
            return 0;
        }
        --m_Size;
        return *m_Data++;
    }
    int8_t Signed() { return static_cast<int8_t>(Byte()); }
    int16_t Word() {
        const uint16_t lo = Byte();
        const uint16_t hi = Byte();
        return static_cast<int16_t>(lo | (hi << 8));
    }

  private:
    const uint8_t* m_Data;
    size_t m_Size;
};
