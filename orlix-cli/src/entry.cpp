#include "entry.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "commands.hpp"
#include "logging.hpp"
#include "parser.hpp"
#include "vid_pid.hpp"

namespace orlix {

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

CommandResult dispatch(const Cli& cli, std::span<const char* const> argv) {
    if (const auto* udev = std::get_if<UdevArgs>(&cli.command)) return run_udev(*udev, argv);

    auto hid = hid::HidContext::create();
    if (!hid) {
        return CommandError::wrap("failed to initialize hidapi",
                                  CommandError::plain(hid.error().text));
    }
    std::optional<hid::VidPid> target;
    if (cli.device) {
        auto parsed = parse_vid_pid(*cli.device);
        if (!parsed) return CommandError::from(parsed.error());
        target = *parsed;
    }
    const CommandContext ctx{*hid, target};
    return std::visit(
        Overloaded{
            [&](const ListArgs&) { return run_list(*hid); },
            [&](const InfoArgs&) { return run_info(ctx); },
            [&](const DpiArgs& a) { return run_dpi(ctx, a); },
            [&](const PollArgs& a) { return run_poll(ctx, a); },
            [&](const BrightnessArgs& a) { return run_brightness(ctx, a); },
            [&](const EffectArgs& a) { return run_effect(ctx, a); },
            [&](const StagesArgs& a) { return run_stages(ctx, a); },
            [&](const BatteryArgs& a) { return run_battery(ctx, a); },
            [&](const ThresholdArgs& a) { return run_threshold(ctx, a); },
            [&](const IdleArgs& a) { return run_idle(ctx, a); },
            [&](const UdevArgs& a) { return run_udev(a, argv); },
        },
        cli.command);
}

}  // namespace

int run(int argc, const char* const* argv) {
    std::vector<std::string_view> args(argv, argv + argc);
    ParseOutcome parsed = parse_command_line(args);
    if (auto* exit = std::get_if<ParseExit>(&parsed)) {
        std::fwrite(exit->out.data(), 1, exit->out.size(), stdout);
        std::fwrite(exit->err.data(), 1, exit->err.size(), stderr);
        return exit->status;
    }
    const Cli& cli = std::get<Cli>(parsed);
    logging::init(cli.verbose);

    CommandResult result = dispatch(cli, {argv, static_cast<std::size_t>(argc)});
    if (result) return 0;
    std::fflush(stdout);
    const std::string report = render_report(result.error());
    std::fwrite(report.data(), 1, report.size(), stderr);
    return 1;
}

}  // namespace orlix
