/*
 * Builds the track grid's cell cache from the sequence and writes edits back through it. The
 * constructor sets the default columns, fills cells_ through readCell, and subscribes to sequence
 * notices and, when a transport is given, to its solo changes; each of these leads to rebuildCache
 * or RefreshRows. data() answers only from cells_, so a cell shows a new value only after one of
 * those rereads. SetValue sends each edit, by column type, to the sequence, to the transport, or
 * straight into the keyboard track for row 0, and then either refreshes itself or leaves the
 * reread to the sequence's notice.
 */
#include "apps/cadenzo/tracks/TrackGridModel.h"

#include <QColor>
#include <algorithm>

#include "core/ControlKinds.h"
#include "core/FileText.h"
#include "play/MidiOutputs.h"
#include "seq/MidiSeq.h"
#include "seq/Transport.h"

namespace cadenzo {
namespace {

// The RPN entry of a parameter number (14 bits: MSB * 128 + LSB), or -1.
int rpnEntryIndex(const TPNList& list, int number) {
    // Each entry packs the MSB in its low byte and the LSB in the next byte; for example number
    // 300 is matched by an entry with low byte 2 and second byte 44. The first match wins.
    for (size_t i = 0; i < list.Entries.size(); ++i) {
        const uint32_t e = list.Entries[i];
        if (static_cast<int>(e & 0xFF) == number / 128 &&
            static_cast<int>((e >> 8) & 0xFF) == number % 128)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

TTrackGridModel::TTrackGridModel(TMidiSeq& seq, TMidiOutputs& outputs, TTransport* transport,
                                 QObject* parent)
    : QAbstractTableModel(parent), seq_(seq), outputs_(outputs), transport_(transport) {
    // The columns must be set before the cache is built, because readCell reads Column(); the
    // subscriptions come after, so no notice arrives for a half-built cache.
    columns_ = DefaultTrackControls();
    rebuildCache();
    subscription_ =
        seq_.Subscribe([this](const TSequenceChange& change) { sequenceChanged(change); });
    // Solo is not a song change, so the transport's notice only rereads the rows.
    if (transport_) soloChanges_ = transport_->SoloChanged.Subscribe([this] { RefreshRows(); });
}

void TTrackGridModel::SetColumns(std::vector<TTrackControl> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    // ColumnNumber is renumbered to each column's position in the new set.
    for (size_t i = 0; i < columns_.size(); ++i)
        columns_[i].ColumnNumber = static_cast<int32_t>(i);
    rebuildCache();
    endResetModel();
}

int TTrackGridModel::rowCount(const QModelIndex& parent) const {
    // The row count is the cache's, not the sequence's, so the view never sees more rows than
    // cells_ holds between notices.
    return parent.isValid() ? 0 : static_cast<int>(cells_.size());
}

int TTrackGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

TControlTrack& TTrackGridModel::TrackOfRow(int row) const {
    if (row == 0) return seq_.KeyboardTrack();
    return seq_.Track(row);
}

TTrackGridModel::TRange TTrackGridModel::RangeOf(int column) const {
    const TTrackControl& c = Column(column);
    switch (c.ControlType) {
        case tcchannel:
            return {0, 15};
        case tcdevice:
            // With no outputs the range is {0, 0}, never a negative high end.
            return {0, std::max(0, outputs_.PortCount() - 1)};
        case tccontrol:
            // A spinner may go down to -1 ("none"); a pitch-bend column spans 14 bits, 0..16383,
            // every other controller 0..127.
            return {c.DisplayType == dtSpinner ? -1 : 0,
                    c.ControlIndex == ckPitchBend ? 16383 : 127};
        case tcrpn:
            return {0, 127};
        case tcmute:
        case tcsolo:
            return {0, 1};
        default:
            // Every other column type gets {0, 0}: it has no settable value.
            return {0, 0};
    }
}

TTrackGridModel::TCell TTrackGridModel::readCell(int row, int column) const {
    const TTrackControl& c = Column(column);
    TControlTrack& track = TrackOfRow(row);
    // Exactly one of ordinary and keyboard is non-null, chosen by whether the row is 0.
    auto* ordinary = row > 0 ? static_cast<TTrack*>(&track) : nullptr;
    auto* keyboard = row == 0 ? &seq_.KeyboardTrack() : nullptr;
    const TMidiEnvironment& env = seq_.Environment();
    TCell cell;
    switch (c.ControlType) {
        case tcnumber:
            // The keyboard row has no number.
            if (row > 0) cell.Text = QString::number(row);
            break;
        case tctracktype:
            cell.Text = TrackTypeName(track.TrackType);
            break;
        case tcname:
            cell.Text = QString::fromStdString(OneLineText(FileTextToUtf8(track.Name)));
            break;
        case tcdevice:
            cell.Value = track.Port;
            // The text is the port's display name when the port exists, the bare number otherwise;
            // a negative port leaves the text empty and the value negative. For example port 5
            // with 3 outputs shows "5".
            if (track.Port >= 0 && track.Port < outputs_.PortCount())
                cell.Text = QString::fromStdString(outputs_.PortDisplayName(track.Port));
            else if (track.Port >= 0)
                cell.Text = QString::number(track.Port);
            // A spinner always shows the number, even for a named port.
            if (c.DisplayType == dtSpinner && track.Port >= 0)
                cell.Text = QString::number(track.Port);
            break;
        case tcchannel:
            // NoChannel keeps the default value -1 and an empty text.
            if (track.Channel != NoChannel) {
                cell.Value = track.Channel;
                cell.Text = QString::fromStdString(env.Display.ChannelText(track.Channel));
            }
            break;
        case tcpatch: {
            int program, msb, lsb;
            if (keyboard) {
                program = keyboard->Program, msb = keyboard->BankMsb, lsb = keyboard->BankLsb;
            } else {
                // The patch packs program in bits 8..15, MSB in 16..23 and LSB in 24..31; a
                // program byte of 255 becomes -1.
                const uint32_t patch = seq_.GetPatch(*ordinary);
                program = (patch >> 8) & 0xFF, msb = (patch >> 16) & 0xFF,
                lsb = (patch >> 24) & 0xFF;
                if (program == 255) program = -1;
            }
            // A negative port is named through port 0; when that port does not exist the name is
            // "-" for no program and "?" otherwise.
            const int port = std::max(0, track.Port);
            const std::string name =
                port < outputs_.PortCount()
                    ? outputs_.Port(port).PatchName(program, msb, lsb, track.Channel)
                    : (program < 0 ? "-" : "?");
            cell.Text = QString::fromStdString(OneLineText(FileTextToUtf8(name)));
            cell.Value = program;
            break;
        }
        case tccontrol:
            if (keyboard) {
                // A control index outside the keyboard's value array leaves the value at -1.
                if (c.ControlIndex >= 0 && c.ControlIndex < ControlKindCount)
                    cell.Value = keyboard->Values[static_cast<size_t>(c.ControlIndex)];
            } else {
                cell.Value = seq_.GetSetupValue(*ordinary, c.ControlIndex);
            }
            break;
        case tcrpn:
            if (ordinary) {
                // The RPN list is read from the track that Reference points to; a data byte above
                // 127 counts as no value.
                const TPNList& rpn = static_cast<TTrack&>(*ordinary->Reference).Params.RPN;
                const int at = rpnEntryIndex(rpn, c.ControlIndex);
                if (at >= 0) {
                    const int data = (rpn.Entries[static_cast<size_t>(at)] >> 16) & 0xFF;
                    cell.Value = data <= 127 ? data : -1;
                }
            }
            break;
        case tcmute:
            cell.Value = ordinary && (ordinary->States & tsMuted) ? 1 : 0;
            break;
        case tcsolo:
            // A row is soloed only when the transport is in solo mode and its current track is
            // this row.
            cell.Value = ordinary && transport_ && transport_->PlayMode() == pmSolo &&
                                 transport_->CurrentTrack() == row
                             ? 1
                             : 0;
            break;
    }
    // On/off displays use 63 as the threshold: 64 shows "On", 63 "Off", -1 "none".
    if (c.ControlType == tccontrol || c.ControlType == tcrpn) {
        if (c.DisplayType == dtOnOff || c.DisplayType == dtCheckBox || c.DisplayType == dtOneShot)
            cell.Text = cell.Value < 0 ? "none" : (cell.Value > 63 ? "On" : "Off");
        else
            cell.Text = cell.Value < 0 ? "none" : QString::number(cell.Value);
    } else if (c.ControlType == tcmute) {
        // The keyboard row has no mute or solo, so its text is empty.
        cell.Text = row == 0 ? "" : (cell.Value ? "Muted" : "Mute");
    } else if (c.ControlType == tcsolo) {
        cell.Text = row == 0 ? "" : (cell.Value ? "Soloed" : "Solo");
    }
    return cell;
}

void TTrackGridModel::rebuildCache() {
    // There is always at least one row, the keyboard row, even when the sequence reports no
    // tracks.
    const int rows = std::max(1, seq_.TrackCount());
    cells_.assign(static_cast<size_t>(rows), {});
    for (int row = 0; row < rows; ++row) {
        auto& cells = cells_[static_cast<size_t>(row)];
        cells.reserve(columns_.size());
        for (int column = 0; column < columnCount(); ++column)
            cells.push_back(readCell(row, column));
    }
}

int TTrackGridModel::RefreshRows() {
    // A change of row count cannot be told by dataChanged, so the model is reset and every row
    // counts as refreshed.
    if (static_cast<int>(cells_.size()) != std::max(1, seq_.TrackCount())) {
        beginResetModel();
        rebuildCache();
        endResetModel();
        rowsRefreshed_ += static_cast<long>(cells_.size());
        return static_cast<int>(cells_.size());
    }
    int changed = 0;
    // One buffer of fresh cells is reused per row; swap avoids copying a changed row into the
    // cache.
    std::vector<TCell> fresh(columns_.size());
    for (int row = 0; row < rowCount(); ++row) {
        for (int column = 0; column < columnCount(); ++column)
            fresh[static_cast<size_t>(column)] = readCell(row, column);
        auto& cells = cells_[static_cast<size_t>(row)];
        // Rows whose cells are unchanged send no signal; this keeps an edit of one track to that
        // track's repaint.
        if (fresh == cells) continue;
        cells.swap(fresh);
        fresh.assign(columns_.size(), {});
        ++changed;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    rowsRefreshed_ += changed;
    return changed;
}

void TTrackGridModel::sequenceChanged(const TSequenceChange& change) {
    // A new song or a change of the track list rebuilds the whole cache.
    if (change.Song || change.Tracks) {
        beginResetModel();
        rebuildCache();
        endResetModel();
        rowsRefreshed_ += static_cast<long>(cells_.size());
        return;
    }
    // Names, mute and undo steps come without a kind: every notice but a selection is looked at
    // (the cells tell what changed).
    if (change.TrackTypes || change.Kinds || change.UndoHistory) RefreshRows();
}

QVariant TTrackGridModel::data(const QModelIndex& index, int role) const {
    // Indexes outside the cache give nothing, rather than reading past cells_.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const TCell& cell =
        cells_[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
    switch (role) {
        case Qt::DisplayRole:
            return cell.Text;
        case Qt::EditRole: {
            const TTrackControlType type = Column(index.column()).ControlType;
            // Names are edited as text; every other editor gets the number.
            if (type == tcname) return cell.Text;
            return cell.Value;
        }
        case ValueRole:
            return cell.Value;
        case Qt::DecorationRole:
            if (Column(index.column()).ControlType != tcnumber || index.row() == 0) return {};
            // The light is drawn only in the number column and never for the keyboard row.
            return Lit(index.row()) ? QColor(60, 210, 60) : QColor(120, 120, 120, 60);
        default:
            return {};
    }
}

bool TTrackGridModel::Lit(int row) const {
    // Rows beyond lit_ count as unlit.
    return row >= 0 && row < static_cast<int>(lit_.size()) && lit_[static_cast<size_t>(row)] > 0;
}

bool TTrackGridModel::ShowActivity(const std::vector<int>& sendingTracks) {
    constexpr uint8_t Calls = 3;  // a flash lasts this many calls
    const auto rows = static_cast<size_t>(rowCount());
    std::vector<uint8_t> next(rows, 0);
    // Each light counts down by one call; a track that sent is set back to Calls. A track sending
    // once is lit for three calls (3, 2, 1) and dark on the fourth.
    for (size_t row = 0; row < std::min(rows, lit_.size()); ++row)
        next[row] = lit_[row] > 0 ? lit_[row] - 1 : 0;
    for (int track : sendingTracks)
        if (track > 0 && static_cast<size_t>(track) < rows)
            next[static_cast<size_t>(track)] = Calls;
    // lit_ is brought to the current row count so the loop below can index it after rows were
    // added or removed.
    lit_.resize(rows, 0);
    // Without a number column the counts are still kept, but no cell is signalled.
    const auto number = std::find_if(columns_.begin(), columns_.end(), [](const TTrackControl& c) {
        return c.ControlType == tcnumber;
    });
    bool any = false;
    for (size_t row = 0; row < rows; ++row) {
        // Only a change between lit and dark is signalled, not each step of the count.
        const bool changed = (next[row] > 0) != (lit_[row] > 0);
        lit_[row] = next[row];
        any = any || next[row] > 0;
        if (changed && number != columns_.end()) {
            const QModelIndex cell = index(static_cast<int>(row), int(number - columns_.begin()));
            emit dataChanged(cell, cell, {Qt::DecorationRole});
        }
    }
    return any;
}

QVariant TTrackGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only display captions are given, and only for the horizontal header.
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount())
        return QString::fromStdString(Column(section).Caption);
    return {};
}

bool TTrackGridModel::EditsInPlace(int column) const {
    const TTrackControl& c = Column(column);
    // Names are always edited in place; number, track type, patch and play switches never; the
    // others only as spinner or drop-down.
    if (c.ControlType == tcname) return true;
    if (c.ControlType == tcnumber || c.ControlType == tctracktype || c.ControlType == tcpatch ||
        IsPlaySwitch(c.ControlType))
        return false;
    return c.DisplayType == dtSpinner || c.DisplayType == dtcombo;
}

Qt::ItemFlags TTrackGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.isValid() && EditsInPlace(index.column())) f |= Qt::ItemIsEditable;
    return f;
}

bool TTrackGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only EditRole and ValueRole edits are taken.
    if (!index.isValid() || (role != Qt::EditRole && role != ValueRole)) return false;
    const TTrackControl& c = Column(index.column());
    if (c.ControlType == tcname) {
        TControlTrack& track = TrackOfRow(index.row());
        const std::string text = Utf8ToFileText(value.toString().toStdString(), track.Name);
        // The keyboard track's name is set directly and reread here; a track's name goes through
        // the sequence.
        if (index.row() == 0) {
            track.Name = text;
            RefreshRows();
        } else {
            seq_.SetTrackString(static_cast<TTrack&>(track), tsTrackName, text);
        }
        return true;
    }
    bool ok = false;
    // A value that is not an integer is refused.
    const int number = value.toInt(&ok);
    return ok && SetValue(index.row(), index.column(), number);
}

int TTrackGridModel::Value(int row, int column) const {
    // No bounds check: the value is the cached one, as of the last reread.
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(column)].Value;
}

bool TTrackGridModel::SetValue(int row, int column, int value) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return false;
    const TTrackControl& c = Column(column);
    const TRange range = RangeOf(column);
    // A rejected channel, such as 16, rereads the rows so a spinner showing it reverts to the
    // stored value.
    if (c.ControlType == tcchannel && (value < 0 || value > 15)) {
        RefreshRows();  // a spinner's other values are reverted
        return false;
    }
    // A port outside the outputs is refused without a reread.
    if (c.ControlType == tcdevice && (value < 0 || value > range.High)) return false;
    // Other values are clamped into the column's range: 200 on a controller becomes 127, -5 on a
    // spinner -1.
    value = std::clamp(value, range.Low, range.High);
    if (row == 0) {
        // The keyboard track plays live; it is not part of the song and has no undo.
        TKeyboardTrack& keyboard = seq_.KeyboardTrack();
        // Only channel, port and a controller value of 0 or more apply to the keyboard track; it
        // sends no notice, so the rows are reread here.
        if (c.ControlType == tcchannel)
            keyboard.Channel = static_cast<uint8_t>(value);
        else if (c.ControlType == tcdevice)
            keyboard.Port = value;
        else if (c.ControlType == tccontrol && value >= 0 && c.ControlIndex >= 0 &&
                 c.ControlIndex < ControlKindCount)
            keyboard.Values[static_cast<size_t>(c.ControlIndex)] = static_cast<uint16_t>(value);
        else
            return false;
        RefreshRows();
        return true;
    }
    TTrack& track = seq_.Track(row);
    switch (c.ControlType) {
        case tcchannel:
            seq_.SetTrackChannel(track, value);
            return true;
        case tcdevice:
            seq_.SetTrackPort(track, value);
            return true;
        case tccontrol:
            seq_.SetSetupValue(track, c.ControlIndex, value);
            // The steps of a slider drag after the first join its command without a notice.
            RefreshRows();
            return true;
        case tcrpn: {
            if (!track.CanHoldSetup()) return false;
            // A copy of the referenced track's RPN list is edited, and the NRPN list is passed on
            // unchanged.
            const auto& primary = static_cast<TTrack&>(*track.Reference);
            TPNList rpn = primary.Params.RPN;
            const int at = rpnEntryIndex(rpn, c.ControlIndex);
            const uint32_t entry = static_cast<uint32_t>(c.ControlIndex / 128) |
                                   (static_cast<uint32_t>(c.ControlIndex % 128) << 8) |
                                   (static_cast<uint32_t>(value) << 16) | (129u << 24);
            // An existing entry keeps its number and top byte; the mask replaces only the data
            // byte.
            if (at >= 0)
                rpn.Entries[static_cast<size_t>(at)] =
                    (rpn.Entries[static_cast<size_t>(at)] & 0xFF00FFFFu) |
                    (static_cast<uint32_t>(value) << 16);
            else
                rpn.Entries.push_back(entry);
            seq_.SetParameterLists(track, rpn, primary.Params.NRPN);
            return true;
        }
        case tcmute:
            // Muting goes through the transport when there is one, else through the sequence.
            if (transport_)
                transport_->SetMuted(track, value != 0);
            else
                seq_.SetMuted(track, value != 0);
            RefreshRows();  // muting is not a change of the song
            return true;
        case tcsolo:
            if (!transport_) return false;
            // The transport says which rows changed.
            if (value != 0) {
                // The current track is set before solo mode, so the mode applies to this row.
                transport_->SetCurrentTrack(row);
                transport_->SetPlayMode(pmSolo);
            } else if (transport_->CurrentTrack() == row) {
                transport_->SetPlayMode(pmNormal);
            }
            return true;
        default:
            return false;
    }
}

void TTrackGridModel::Toggle(int row, int column) {
    const int value = Value(row, column);
    // Play switches flip between 0 and 1; controllers between 0 and 127, with any value up to 63,
    // including -1, turning on.
    if (IsPlaySwitch(Column(column).ControlType))
        SetValue(row, column, value ? 0 : 1);
    else
        SetValue(row, column, value > 63 ? 0 : 127);
}

}  // namespace cadenzo
