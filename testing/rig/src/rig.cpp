/*
 * Builds a virtual PC on a virtual clock and wires each of its two ports to a scripted peer, an
 * ECU model or nothing. The constructor makes the program's ending an exception, run() turns that
 * exception into a status, and connect() takes the start-up screens through run(). The
 * configurator's globals and the ending handler are shared by the whole process, so the
 * constructor sets them and the destructor puts the handler and the language back.
 */
#include "harness/rig.h"

#include <cstdio>
#include <cstdlib>

#include "configurator/azzeramento.h"
#include "configurator/protocollo.h"
#include "configurator/solka.h"
#include "messages/catalogo.h"
#include "platform/program.h"
#include "seriale.h"

namespace harness {

namespace {
void report_and_abort(const std::string& message) {
  std::fprintf(stderr, "rig: %s\n", message.c_str());
  std::abort();
}

FailureReport failure_report = report_and_abort;

// Puts the configurator's own globals back to what a freshly started program has, then
// applies the test's choices.
void reset_configurator(const Options& options) {
  AzzeraConfiguratore();
  if (options.ridotto) ridotto = *options.ridotto;
  if (options.con_directory) con_directory = *options.con_directory;
  testi = options.language != nullptr ? options.language : &catalogo_it;
}

ecusim::EcuConfig ecu_config(std::uint8_t code, const ecusim::FaultPlan& faults) {
  ecusim::EcuConfig config;
  config.customer_code = code;
  config.own_code = CodiceCliente();
  config.faults = faults;
  return config;
}
}  // namespace

void set_failure_report(FailureReport report) {
  // A null report brings back the aborting default, so connect() can call failure_report without a
  // check.
  failure_report = report != nullptr ? report : report_and_abort;
}

Options scripted_com1(platform::Micros day_start) {
  Options options;
  options.com = {Wiring::kScripted, Wiring::kNothing};
  options.day_start = day_start;
  return options;
}

Rig::Rig(const Options& options) : clock_(options.day_start), use_clock_(clock_), use_console_(console_) {
  platform::set_ending(platform::throw_program_ended);
  // The machine comes first: putting the driver back to its start touches the interrupt flag.
  machine_ = std::make_unique<platform::PcMachine>(clock_);
  reset_configurator(options);
  // Read after the reset, so the fallback is the code the configurator has under this test's
  // choices.
  std::uint8_t code = options.ecu_code.value_or(CodiceCliente());
  for (int index = 0; index < 2; ++index) {
    switch (options.com[index]) {
      case Wiring::kNothing:
        break;
      case Wiring::kScripted:
        scripted_[index] = std::make_unique<ScriptedPeer>(code);
        machine_->attach(index, *scripted_[index]);
        break;
      case Wiring::kEcuModel:
        models_[index] = std::make_unique<ecusim::InProcessEcu>(ecu_config(code, options.ecu_faults));
        machine_->attach(index, *models_[index]);
        break;
    }
  }
}

Rig::~Rig() {
  // The port is closed and the cleanups run while the machine still exists. The machine then goes
  // before the peers attached to it, which as members outlive this body.
  ChiudiSeriale();
  platform::run_cleanups();
  machine_.reset();
  platform::set_ending(nullptr);
  // The language may be a catalogue of the test's own, which the global must not point to after
  // the rig.
  testi = &catalogo_it;
}

// An empty result means the screen returned; a status, even 0, means it ended the program. Other
// exceptions pass through to the caller.
std::optional<int> Rig::run(const std::function<void()>& screen) {
  try {
    screen();
  } catch (const platform::ProgramEnded& ended) {
    return ended.status;
  }
  return std::nullopt;
}

void Rig::connect() {
  std::optional<int> status = run([] {
    MostraConnessione();
    AvviaLinea();
    Connessione();
  });
  if (status)
    failure_report("the start-up ended the program with status " + std::to_string(*status) + "\n" +
                   screen().dump());
}

ScriptedPeer& Rig::peer(int index) {
  if (!scripted_.at(index)) throw std::logic_error("no scripted peer on this port");
  return *scripted_[index];
}

ecusim::InProcessEcu& Rig::ecu(int index) {
  if (!models_.at(index)) throw std::logic_error("no ECU model on this port");
  return *models_[index];
}

}  // namespace harness
