#pragma once
// Where each form keeps its header fields: grid row and column of the
// metadata cells above the tables (grid row r is Excel row r + 2), and the
// grid row at which each form's table begins. Every check and export takes
// them from here.
#include "report.h"

namespace tabrix {

struct HeaderCell {
    int row;
    int column;
    CellRef ref() const { return CellRef::gridCell(row, column); }
};

// Forms 31 and 27.x: the device name, the page cell and the device code.
namespace sheet_header {
inline constexpr HeaderCell kDeviceName{0, 27}; // 设备名称, AB2
inline constexpr HeaderCell kPage{0, 34};       // 第N页，共M页, AI2
inline constexpr HeaderCell kDeviceCode{2, 27}; // AB4
} // namespace sheet_header

namespace form25 {
inline constexpr int kTableBeginRow = 6;
} // namespace form25

namespace form27 {
inline constexpr HeaderCell kInjectionCode{5, 24};     // 注入代号, Y7
inline constexpr HeaderCell kIdentityDomain{6, 6};     // 标识域, G8
inline constexpr HeaderCell kSequenceCount{6, 30};     // 指令序列计数, AE8
inline constexpr HeaderCell kCommandDataLength{6, 42}; // 指令数据长度, AQ8
inline constexpr HeaderCell kDataType{7, 8};           // 数据类型标识符, I9
inline constexpr HeaderCell kSubsystem{7, 24};         // 载荷子系统标识符, Y9
inline constexpr HeaderCell kAuxiliaryCount{7, 40};    // 辅助序列计数, AO9
// The command table (and the event table of form 27.2).
inline constexpr int kTableBeginRow = 9;
} // namespace form27

namespace form29 {
inline constexpr int kPacketTableRow = 7;
} // namespace form29

namespace form30 {
inline constexpr HeaderCell kPacketCode{5, 15};   // 包代号, P
inline constexpr HeaderCell kPacketId{5, 44};     // 包标识, AS
inline constexpr HeaderCell kPacketLength{6, 5};  // 包长度, F
inline constexpr int kSegmentTableRow = 7;
} // namespace form30

namespace form31 {
inline constexpr HeaderCell kDataLength{5, 31};  // 数据长度, AF
inline constexpr HeaderCell kPacketCode{6, 5};   // 包代号, F
inline constexpr HeaderCell kCcsdsName{6, 17};   // CCSDS包名称, R
inline constexpr HeaderCell kSegment{6, 43};     // 所属数据段 (the payload source packet), AR
inline constexpr int kTableBeginRow = 7;
} // namespace form31

} // namespace tabrix
