#pragma once
// `apply --watch`: apply, then follow the mouse's notifications for as long as its receiver is
// plugged in, asleep in one blocking read: apply again when the mouse comes online, and tell a
// low battery once per discharge.

#include "cli.hpp"
#include "context.hpp"

namespace orlix {

/// When a low battery is told: once per discharge. It is told again only after external power
/// was connected and the level rose above the threshold, so that a level that jitters around
/// the threshold does not repeat it.
class BatteryAlarm {
  public:
    /// External power connected or not.
    void power(bool connected);
    /// Whether a level report can change anything, so that the threshold is worth reading.
    bool listening() const { return warned_ ? charged_ : !powered_; }
    /// A level report against the threshold, both in percent: whether to tell it now.
    bool level(unsigned percent, unsigned threshold);

  private:
    bool powered_ = false;
    bool warned_ = false;
    bool charged_ = false;  ///< power was connected since the warning
};

/// What watching needs from the profile, handed in by the dispatcher.
struct WatchProfile {
    CommandResult (*apply)(const CommandContext& context, const ApplyArgs& args);
    /// Whether the entry of the mouse on this node asks to be watched.
    hid::Result<bool, CommandError> (*wanted)(const CommandContext& context,
                                              const std::string& node);
};

/// `apply --node NODE --watch`. Returns when the mouse is unplugged or on SIGTERM or SIGINT.
CommandResult run_apply_watch(const CommandContext& context, const ApplyArgs& args,
                              const WatchProfile& profile);

}  // namespace orlix
