// The program zel-file: its exit statuses and messages for good and bad files, what diff
// lists, and its JSON, parsed back, in every language.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "messages/catalogo.h"
#include "scratch/folder.h"
#include "zelfile/entries.h"

// POSIX leaves this declaration to the program; it is handed to posix_spawn so that zel-file runs
// in the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// What one run left behind. The status stays -1 when the program could not be started, which
// matches none of the statuses the tests expect.
struct Esito {
  int stato = -1;
  std::string uscita, errori;
};

// Reads the bytes as they are; a file that cannot be opened gives an empty string, not an error.
std::string Leggi(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ZelFileProgramma : public ::testing::Test {
 protected:
  // testi is a global that some tests point at another language to build their expected text, so
  // it goes back to Italian after each test, even a failed one.
  void TearDown() override { testi = &catalogo_it; }

  // zel-file with `argomenti`, its standard output and error caught in files.
  Esito Esegui(const std::vector<std::string>& argomenti) {
    const fs::path uscita = tmp_ / "stdout", errori = tmp_ / "stderr";
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    // These actions take effect in the child only, so the test's own output stays where it was.
    // O_TRUNC matters because all runs of a test share the two files: without it a short output
    // would keep the tail of a longer one before it.
    posix_spawn_file_actions_addopen(&azioni, 1, uscita.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&azioni, 2, errori.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> tutti = {ZEL_FILE};
    tutti.insert(tutti.end(), argomenti.begin(), argomenti.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of tutti, which must not change from here until the
    // program has been spawned.
    for (std::string& a : tutti) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    Esito e;
    if (posix_spawn(&pid, ZEL_FILE, &azioni, nullptr, argv.data(), environ) == 0) {
      int stato = 0;
      ::waitpid(pid, &stato, 0);
      // A death by signal is put above 128, so a crash cannot pass for one of the statuses 0, 1
      // and 2: signal 11 gives 139.
      e.stato = WIFEXITED(stato) ? WEXITSTATUS(stato) : 128 + WTERMSIG(stato);
    }
    posix_spawn_file_actions_destroy(&azioni);
    e.uscita = Leggi(uscita);
    e.errori = Leggi(errori);
    return e;
  }

  fs::path Scrivi(const std::string& nome, const std::string& contenuto) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a program is started on it.
    std::ofstream(tmp_ / nome, std::ios::binary) << contenuto;
    return tmp_ / nome;
  }

  // A file with a different byte at every address, and one with `cambi` made to it.
  static std::string Blocco(const std::vector<std::pair<int, std::uint8_t>>& cambi = {}) {
    // The byte is a * 37 + 11 modulo 256. As 37 is odd, addresses less than 256 apart never share
    // a value: 162 holds 117, 204 holds 135 and 220 holds 215.
    std::string dati;
    for (int a = zelfile::kFirstAddress; a <= zelfile::kLastAddress; ++a)
      dati += static_cast<char>(a * 37 + 11);
    // Changes are given by address, not by offset: 204 lands at index 204 - 162 = 42. An address
    // outside the block would index outside the string.
    for (auto [a, v] : cambi) dati[a - zelfile::kFirstAddress] = static_cast<char>(v);
    return dati + "\n\n";
  }

  // Members are initialised in the order they are declared, so the folder has to stand before the
  // path taken from it.
  scratch::Folder temporanea_{"zel-file-test"};
  fs::path tmp_ = temporanea_.path();
};

TEST_F(ZelFileProgramma, ABadFileEndsWithStatus2AndAMessageNamingItAndWhatIsWrong) {
  const fs::path buono = Scrivi("buono.zel", Blocco());
  // The 59 setting bytes without their terminator, so that each case can add its own ending. A
  // good file has 61 bytes, hence 60 is too short and 62 too long.
  const std::string dati = Blocco().substr(0, 59);
  struct Caso {
    const char* nome;
    std::string contenuto;
    std::string perche;
  };
  // In the last case the zero byte is added as a char, because a string literal would end at it
  // and the file would come out one byte short.
  const Caso casi[] = {
      {"vuoto.zel", "", "too short: 0 bytes"},
      {"corto.zel", dati + "\n", "too short: 60 bytes"},
      {"lungo.zel", dati + "\n\n\n", "too long: 62 bytes"},
      {"dos.zel", dati + "\r\n", "missing terminator: the last two bytes are 0x0D 0x0A"},
      {"zero.zel", dati + '\n' + '\0', "missing terminator: the last two bytes are 0x0A 0x00"},
  };
  std::vector<std::pair<fs::path, std::string>> cattivi;
  for (const Caso& c : casi) cattivi.emplace_back(Scrivi(c.nome, c.contenuto), c.perche);
  cattivi.emplace_back(tmp_ / "manca.zel", "cannot be read: No such file or directory");
  fs::create_directory(tmp_ / "cartella.zel");
  cattivi.emplace_back(tmp_ / "cartella.zel", "cannot be read: it is a directory");

  for (const auto& [percorso, perche] : cattivi) {
    const std::string atteso = "zel-file: " + percorso.string() + ": " + perche;
    // The bad file takes either side of a diff, with a good one opposite, so the message has to
    // pick out the right name; show is tried with and without JSON.
    for (const auto& argomenti : std::vector<std::vector<std::string>>{{"show", percorso},
                                                                       {"diff", percorso, buono},
                                                                       {"diff", buono, percorso},
                                                                       {"show", "--json", percorso}}) {
      SCOPED_TRACE(argomenti[0] + " " + atteso);
      const Esito e = Esegui(argomenti);
      EXPECT_EQ(e.stato, 2);
      EXPECT_EQ(e.uscita, "");
      // Searching back from position 0 can match only at the start, so this checks how the message
      // begins and leaves open what follows.
      EXPECT_EQ(e.errori.rfind(atteso, 0), 0u) << e.errori;
    }
  }
  // Both files of a diff bad: both are named.
  const Esito e = Esegui({"diff", cattivi[0].first, cattivi[1].first});
  EXPECT_EQ(e.stato, 2);
  EXPECT_NE(e.errori.find(cattivi[0].first.string()), std::string::npos);
  EXPECT_NE(e.errori.find(cattivi[1].first.string()), std::string::npos);
}

TEST_F(ZelFileProgramma, DiffListsOnlyTheAddressesThatDifferAndItsStatusSaysWhether) {
  const fs::path a = Scrivi("a.zel", Blocco());
  const fs::path copia = Scrivi("copia.zel", Blocco());
  // The changes touch the first address, one inside and the last, so a comparison that misses
  // either end of the block fails. Each new value differs from the one Blocco() gives there.
  const fs::path b = Scrivi("b.zel", Blocco({{162, 0}, {204, 39}, {220, 0}}));

  const Esito uguali = Esegui({"diff", a, copia});
  EXPECT_EQ(uguali.stato, 0);
  EXPECT_EQ(uguali.uscita, a.string() + " and " + copia.string() + " hold the same settings\n");

  const Esito diversi = Esegui({"diff", a, b, "--ignition", "3"});
  EXPECT_EQ(diversi.stato, 1);
  EXPECT_EQ(diversi.errori, "");
  // The list's lines below its heading that begin with an address.
  std::set<int> elencati;
  // The heading is skipped so that a number in the text above it is not taken for an address. If
  // there is no heading, substr throws and the test fails.
  std::istringstream righe(diversi.uscita.substr(diversi.uscita.find("ADDR")));
  for (std::string riga; std::getline(righe, riga);)
    if (!riga.empty() && std::isdigit(static_cast<unsigned char>(riga[0]))) elencati.insert(std::stoi(riga));
  EXPECT_EQ(elencati, (std::set<int>{162, 204, 220})) << diversi.uscita;
  // The engine speed side by side, for the ignition type given, and the note saying so.
  testi = &catalogo_in;
  // Ignition type 3 is marked as given and the TPS is left at its default, to match the --ignition
  // 3 of the run above. testi has to be set before describe() and the menu texts are used, because
  // the expected strings come from it.
  const zelfile::Assumptions otto{{3, true}, {}};
  const std::string prima = *zelfile::describe(zelfile::parse_settings_file(Blocco()), 204, otto).value;
  EXPECT_NE(diversi.uscita.find(prima + " (*)"), std::string::npos) << diversi.uscita;
  EXPECT_NE(diversi.uscita.find(std::string("(*) as shown with ") + testi->menu_vettura[0].s + " = " +
                                testi->scelte_accensione[3].s),
            std::string::npos)
      << diversi.uscita;

  const Esito json = Esegui({"diff", "--json", a, b});
  EXPECT_EQ(json.stato, 1);
  const Json d = Json::parse(json.uscita);
  EXPECT_EQ(d["equal"], false);
  std::set<int> in_json;
  for (const Json& x : d["differences"]) in_json.insert(x["address"].get<int>());
  EXPECT_EQ(in_json, (std::set<int>{162, 204, 220}));
  // The set above says nothing about order; this index does, as 204 is second only when the
  // differences come in order of address.
  EXPECT_EQ(d["differences"][1]["b"]["raw"], 39);
}

TEST_F(ZelFileProgramma, ShowAsJsonGivesEveryByteWithTheValueAndRowsOfTheChosenLanguage) {
  // By the formula address 193 would hold 240; it gets 20 here, and the same contents serve both
  // the program and the expected entries.
  const std::string contenuto = Blocco({{193, 20}});
  const fs::path file = Scrivi("prova.zel", contenuto);
  const zelfile::SettingsFile letto = zelfile::parse_settings_file(contenuto);
  // The counterpart of --tps=4 on the command line, with the ignition type not given; the document
  // must report both facts under "assumed".
  const zelfile::Assumptions monobosch{{}, {4, true}};
  for (auto [codice, catalogo] :
       {std::pair{"it", &catalogo_it}, {"in", &catalogo_in}, {"pl", &catalogo_pl}}) {
    SCOPED_TRACE(codice);
    const Esito e = Esegui({"show", file, "--json", "--lang", codice, "--tps=4"});
    ASSERT_EQ(e.stato, 0) << e.errori;
    const Json documento = Json::parse(e.uscita);
    EXPECT_EQ(documento["language"], codice);
    EXPECT_EQ(documento["assumed"]["tps"]["code"], 4);
    EXPECT_EQ(documento["assumed"]["tps"]["given"], true);
    EXPECT_EQ(documento["assumed"]["ignition"]["given"], false);

    // The program is a process of its own and learns the language only from --lang. This sets it
    // for the test's side, and must come before describe_all() and row_name().
    testi = catalogo;
    EXPECT_EQ(documento["assumed"]["tps"]["text"], testi->scelte_tps[4].s);
    const Json& voci = documento["settings"];
    ASSERT_EQ(voci.size(), zelfile::kDataBytes);
    for (const zelfile::Entry& atteso : zelfile::describe_all(letto, monobosch)) {
      // The entries are expected in order of address with no gaps, so the offset from the first
      // address finds each one; the size checked above keeps the index within the array.
      const Json& v = voci[atteso.address - zelfile::kFirstAddress];
      SCOPED_TRACE(int{atteso.address});
      EXPECT_EQ(v["address"], atteso.address);
      EXPECT_EQ(v["raw"], atteso.raw);
      // An entry without a value has to appear as an explicit null.
      EXPECT_EQ(v["value"], atteso.value ? Json(*atteso.value) : Json(nullptr));
      ASSERT_EQ(v["rows"].size(), atteso.use->row_list().size());
      for (std::size_t k = 0; k < v["rows"].size(); ++k)
        EXPECT_EQ(v["rows"][k]["row"], zelfile::row_name(atteso.use->row_list()[k]));
    }
  }
}

TEST_F(ZelFileProgramma, TheManualAndABadCommandLine) {
  const Esito aiuto = Esegui({"--help", "--lang", "it"});
  EXPECT_EQ(aiuto.stato, 0);
  // The newlines on both sides make a heading count only when it fills its line; the one put
  // before the text lets the first line match too.
  for (const char* parte : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS"})
    EXPECT_NE(("\n" + aiuto.uscita).find(std::string("\n") + parte + "\n"), std::string::npos) << parte;
  // The codes of the two types, in the language asked for.
  EXPECT_NE(aiuto.uscita.find(std::string("3  ") + catalogo_it.scelte_accensione[3].s), std::string::npos);
  EXPECT_NE(aiuto.uscita.find(std::string("4  ") + catalogo_it.scelte_tps[4].s), std::string::npos);

  const fs::path file = Scrivi("prova.zel", Blocco());
  // The file named here is a good one, so the failure can come only from the command line: a
  // missing command or operand, an unknown command or option, a value out of range, one left out,
  // or one given to --json, which takes none.
  for (const auto& argomenti : std::vector<std::vector<std::string>>{{},
                                                                     {"show"},
                                                                     {"copy", file},
                                                                     {"diff", file},
                                                                     {"show", file, "--lang", "fr"},
                                                                     {"show", file, "--ignition", "6"},
                                                                     {"show", file, "--tps"},
                                                                     {"show", file, "--json=1"},
                                                                     {"show", file, "--colour"}}) {
    const Esito e = Esegui(argomenti);
    EXPECT_EQ(e.stato, 2) << e.errori;
    EXPECT_EQ(e.uscita, "");
    // The hint tells these errors from those of a bad file, which also end with status 2.
    EXPECT_NE(e.errori.find("Try 'zel-file --help'"), std::string::npos) << e.errori;
  }
}

}  // namespace
