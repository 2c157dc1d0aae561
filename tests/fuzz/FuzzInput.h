// Little-endian fields read from the front of a fuzz input, and the same fields written
// for seed inputs. A field past the end of the input reads as 0, so that every input,
// however short, is a complete case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    void U8(uint8_t& value) { value = static_cast<uint8_t>(Take(1)); }
    void I8(int8_t& value) { value = static_cast<int8_t>(Take(1)); }
    void U16(uint16_t& value) { value = static_cast<uint16_t>(Take(2)); }
    void U32(uint32_t& value) { value = static_cast<uint32_t>(Take(4)); }
    void F64(double& value)
    {
        const uint64_t bits = Take(8);
        std::memcpy(&value, &bits, sizeof value);
    }

    size_t Remaining() const { return m_size - m_position; }
    const uint8_t* Rest() const { return m_data + m_position; }

private:
    uint64_t Take(size_t bytes)
    {
        uint64_t value = 0;
        for (size_t i = 0; i < bytes && m_position < m_size; ++i, ++m_position)
            value |= static_cast<uint64_t>(m_data[m_position]) << (8 * i);
        return value;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

class FuzzOutput {
public:
    void U8(const uint8_t& value) { Put(value, 1); }
    void I8(const int8_t& value) { Put(static_cast<uint8_t>(value), 1); }
    void U16(const uint16_t& value) { Put(value, 2); }
    void U32(const uint32_t& value) { Put(value, 4); }
    void F64(const double& value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof value);
        Put(bits, 8);
    }

    std::vector<uint8_t> m_bytes;

private:
    void Put(uint64_t value, size_t bytes)
    {
        for (size_t i = 0; i < bytes; ++i)
            m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
};
