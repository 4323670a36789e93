#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The web edition in a real browser: headless Chromium loads the page from
a file:// URL, a user's typing fills its forms, and every file it offers
(read back from its download links) must be byte for byte what the native
programs in the same tree write for the same input. Also: what it shows
beside the files (notes, warnings, marked fields, the SSB tuning point),
the address bar holding the form, no request anywhere, every field
labelled, every action by keyboard, the contrast of its texts, and its
size. Load and run times are measured and printed, never judged: they
depend on the machine.

  page_test.py --page build-web --native build [--shots DIR]
"""

import argparse
import base64
import os
import random
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

ARGS = None
DRIVER = None

TALVOR_FORMATS = ["inc", "c", "hex", "pic16-hex", "json"]
CORVANE_FORMATS = ["listing", "asm", "c", "json"]

# Messages as a user types them: the worked examples, lower case, one cut
# after eight characters, characters outside the alphabet (ASCII and
# not), JT4's
# standard message, its free text cut at 13 characters, and one JT4
# cannot send.
TALVOR_CASES = [
    ("pi4", "PI4 TEST"),
    ("pi4", "ORSEL"),
    ("pi4", "dl0abc/p"),
    ("pi4", "K1ABC/P JO62"),
    ("pi4", "DL0AB#C"),
    ("pi4", "DL0ÄBC"),
    ("jt4", "CQ DL0ABC JO62"),
    ("jt4", "HELLO FROM THE BEACON"),
    ("jt4", "DL0ABC ~"),
]

# corvane forms as --print's options: the default form (every word set
# to 0, a warning), the worked example with a 300 MHz reference, PI4 and
# the 800 Hz reference, a field not wholly a number (marked, status 3),
# reverse (a failed run) and a multiplication of 0 (a failed run).
CORVANE_CASES = [
    {},
    {"fref": "300"},
    {"fref": "300", "mode": "PI4"},
    {"fref": "300", "mode": "G", "ref800": True},
    {"fref": "300", "fout": "2320,1"},
    {"config": "Reverse DDS"},
    {"mult": "0"},
]

# Numbers as a user may type them, each read by the cores' number reader
# as the native build reads it (the web build's C++ library differs).
HOSTILE_NUMBERS = ["1e-400", "1e400", "-0", "0x10", " 300", "+300", "inf", "nan",
                   "3e2", "300.", ".5e3", "299.99999999999999999", "2320,1e1",
                   "1.7976931348623157e308", "4.9e-324"]


def run_native(argv, cwd):
    result = subprocess.run(argv, cwd=cwd, capture_output=True, timeout=120)
    return result.returncode, result.stdout, result.stderr.decode()


def native(program, *words):
    path = os.path.join(ARGS.native, program, program)
    with tempfile.TemporaryDirectory() as scratch:
        return run_native([path, *words], scratch)


def corvane_words(options):
    words = []
    for name, value in options.items():
        if value is True:
            words.append("--" + name)
        else:
            words += ["--" + name, value]
    return words


def start_browser():
    options = webdriver.ChromeOptions()
    for arg in ["--headless", "--disable-gpu", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-first-run",
                "--window-size=1200,900", "--disable-dev-shm-usage",
                "--user-data-dir=" + tempfile.mkdtemp(prefix="page-test-")]:
        options.add_argument(arg)
    # Chromium's sandbox cannot start as root; anyone else keeps it.
    if os.getuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"),
                            options=options)


def page_url(fragment=""):
    return "file://" + os.path.abspath(os.path.join(ARGS.page, "index.html")) + fragment


def open_page(fragment=""):
    """Loads the page and waits until its module is ready; returns the
    milliseconds from the start of navigation."""
    DRIVER.get(page_url(fragment))
    deadline = time.monotonic() + 60  # only against a hang
    while DRIVER.execute_script("return document.documentElement.dataset.ready") != "true":
        if time.monotonic() > deadline:
            raise AssertionError("the page did not get ready: %s" %
                                 DRIVER.get_log("browser"))
        time.sleep(0.05)
    return DRIVER.execute_script(
        "return performance.now()")


def link_bytes(link):
    """The bytes behind a download link, as the user would save them."""
    encoded = DRIVER.execute_async_script(
        """const done = arguments[arguments.length - 1];
        fetch(arguments[0].href).then((r) => r.arrayBuffer()).then((b) => {
          let s = ''; for (const x of new Uint8Array(b)) s += String.fromCharCode(x);
          done(btoa(s)); });""", link)
    return base64.b64decode(encoded)


def files_of(container_id):
    """The page's files in a container: {format: (file name, bytes)}."""
    files = {}
    for row in DRIVER.find_elements(By.CSS_SELECTOR, "#%s .file" % container_id):
        link = row.find_element(By.TAG_NAME, "a")
        files[row.get_attribute("data-format")] = (
            link.get_attribute("download"), link_bytes(link))
    return files


def type_into(element_id, text):
    field = DRIVER.find_element(By.ID, element_id)
    field.clear()
    field.send_keys(text)
    return field


def set_corvane_form(options):
    """Fills corvane's form as a user would, from its initial state, and
    presses Enter in the last field typed."""
    open_page()
    last = DRIVER.find_element(By.ID, "Fout")
    for control in DRIVER.find_elements(By.CSS_SELECTOR, "#corvane-form [data-option]"):
        name = control.get_attribute("data-option")[2:]
        if name not in options:
            continue
        value = options[name]
        if control.tag_name == "select":
            DRIVER.execute_script(
                "arguments[0].value = arguments[1]", control, value)
        elif control.get_attribute("type") == "checkbox":
            if control.is_selected() != bool(value):
                control.send_keys(Keys.SPACE)
        else:
            control.clear()
            control.send_keys(value)
            last = control
    last.send_keys(Keys.ENTER)


class Talvor(unittest.TestCase):
    def test_every_file_is_the_programs_file(self):
        for mode, message in TALVOR_CASES:
            with self.subTest(mode=mode, message=message):
                open_page()
                DRIVER.execute_script(
                    "document.getElementById('talvor-mode').value = arguments[0]", mode)
                type_into("message", message).send_keys(Keys.ENTER)
                status, _, stderr = native("talvor", "--mode", mode, "--output", "-",
                                           "--", message)
                note = DRIVER.find_element(By.ID, "talvor-note").text
                self.assertEqual(note, stderr.strip())
                files = files_of("talvor-files")
                if status != 0:
                    self.assertEqual(files, {})
                    continue
                self.assertEqual(sorted(files), sorted(TALVOR_FORMATS))
                for fmt in TALVOR_FORMATS:
                    _, expected, _ = native("talvor", "--mode", mode, "--format", fmt,
                                            "--output", "-", "--", message)
                    name, got = files[fmt]
                    self.assertEqual(got, expected, fmt)
                    # The usual name: the one talvor writes without --output.
                    with tempfile.TemporaryDirectory() as scratch:
                        run_native([os.path.join(ARGS.native, "talvor", "talvor"),
                                    "--mode", mode, "--format", fmt, "--", message],
                                   scratch)
                        self.assertEqual(os.listdir(scratch), [name])

    def test_report_stages_are_the_consoles(self):
        for mode, message in [("pi4", "PI4 TEST"), ("jt4", "CQ DL0ABC JO62")]:
            with self.subTest(mode=mode):
                open_page()
                run = DRIVER.execute_script(
                    "return beaconTools.talvorRun(arguments[0], {mode: arguments[1]})",
                    message, mode)
                with tempfile.TemporaryDirectory() as scratch:
                    _, report, _ = run_native(
                        [os.path.join(ARGS.native, "talvor", "talvor"), "--mode", mode,
                         "--", message], scratch)
                report = report.decode()
                for stage in run["stages"][1:]:
                    self.assertIn(stage["heading"] + "\r\n" + stage["digits"]
                                  if not stage["heading"].startswith("Packed Hex")
                                  else stage["heading"] + stage["digits"], report)
                self.assertIn(run["stages"][0]["digits"], report)

    def test_script_interface(self):
        open_page()
        for mode, message in TALVOR_CASES[:2] + TALVOR_CASES[5:6]:
            _, expected, _ = native("talvor", "--mode", mode, "--format", "json",
                                    "--output", "-", "--", message)
            got = DRIVER.execute_script(
                "return beaconTools.talvor(arguments[0], {mode: arguments[1], format: 'json'})",
                message, mode)
            self.assertEqual(got.encode(), expected)
        _, expected, _ = native("talvor", "--output", "-", "--", "PI4 TEST")
        self.assertEqual(DRIVER.execute_script(
            "return beaconTools.talvor('PI4 TEST', {format: 'include'})").encode(), expected)
        with self.assertRaises(Exception):
            DRIVER.execute_script("return beaconTools.talvor('X', {format: 'docx'})")

    def test_copy_puts_the_file_on_the_clipboard(self):
        open_page()
        type_into("message", "PI4 TEST").send_keys(Keys.ENTER)
        DRIVER.execute_script(
            "const a = document.createElement('textarea'); a.id = 'paste';"
            "a.setAttribute('aria-label', 'paste'); document.body.prepend(a);")
        for fmt in ["inc", "json"]:
            with self.subTest(format=fmt):
                button = DRIVER.find_element(
                    By.CSS_SELECTOR, "#talvor-files .file[data-format='%s'] button" % fmt)
                button.click()
                deadline = time.monotonic() + 10  # only against a hang
                while button.text != "Copied":
                    self.assertLess(time.monotonic(), deadline, button.text)
                    time.sleep(0.05)
                paste = DRIVER.find_element(By.ID, "paste")
                paste.clear()
                paste.send_keys(Keys.CONTROL, "v")
                _, expected, _ = native("talvor", "--format", fmt, "--output", "-",
                                        "--", "PI4 TEST")
                # A text box keeps line ends as LF alone.
                self.assertEqual(paste.get_property("value"),
                                 expected.decode().replace("\r\n", "\n"))

    def test_hex_address(self):
        open_page()
        type_into("message", "PI4 TEST")
        for address in ["0x100", "4096", "0xFFDB", "70000", "0x"]:
            for fmt in ["hex", "pic16-hex"]:
                with self.subTest(address=address, format=fmt):
                    type_into("address", address).send_keys(Keys.ENTER)
                    status, expected, errors = native(
                        "talvor", "--format", fmt, "--address", address, "--output", "-",
                        "--", "PI4 TEST")
                    files = files_of("talvor-files")
                    if status == 0:
                        self.assertEqual(files[fmt][1], expected)
                    else:
                        self.assertNotIn(fmt, files)
                        note = DRIVER.find_element(By.ID, "talvor-note").text
                        self.assertIn(errors.splitlines()[0], note.splitlines())


class Corvane(unittest.TestCase):
    def test_every_file_and_what_the_form_shows(self):
        for options in CORVANE_CASES:
            with self.subTest(options=options):
                set_corvane_form(options)
                words = ["--print", *corvane_words(options)]
                status, listing, stderr = native("corvane", *words)
                files = files_of("corvane-files")
                for fmt in CORVANE_FORMATS:
                    _, expected, _ = native("corvane", *words, "--format", fmt)
                    if expected:
                        self.assertEqual(files[fmt][1], expected, fmt)
                    else:
                        self.assertNotIn(fmt, files)
                shown = DRIVER.find_element(By.ID, "Text1").get_property("value")
                # The listing box shows Text1; --print ends a completed
                # run's listing with a line end.
                self.assertEqual(shown.rstrip("\n"),
                                 listing.decode().replace("\r\n", "\n").rstrip("\n"))
                warnings = [li.text for li in
                            DRIVER.find_elements(By.CSS_SELECTOR, "#Warning li")]
                expected_warnings = [line[len("Warning: "):] for line in stderr.splitlines()
                                     if line.startswith("Warning: ")]
                # The window's line adds the failure and the misread fields
                # before the run's own warnings, most serious first.
                self.assertEqual(warnings[len(warnings) - len(expected_warnings):],
                                 expected_warnings)
                self.assertEqual(status == 1, bool(warnings) and
                                 warnings[0].startswith("Calculate failed"))
                ssb = [line.rsplit(" ", 1)[1] for line in stderr.splitlines()
                       if line.startswith("SSB Carrier, Tuning Point")]
                shown_ssb = DRIVER.find_element(By.ID, "SSBCarrier").text
                self.assertEqual(shown_ssb, ssb[0] if ssb else "")
                marked = [e.get_attribute("id") for e in
                          DRIVER.find_elements(By.CSS_SELECTOR, "#corvane-form .marked")]
                self.assertEqual(marked, ["Fout"] if "fout" in options else [])

    def test_script_interface(self):
        open_page()
        for options in CORVANE_CASES:
            for fmt in CORVANE_FORMATS:
                with self.subTest(options=options, format=fmt):
                    _, expected, _ = native("corvane", "--print", *corvane_words(options),
                                            "--format", fmt)
                    got = DRIVER.execute_script(
                        "return beaconTools.corvane(arguments[0], arguments[1])",
                        options, fmt)
                    self.assertEqual(got.encode(), expected)
        for number in HOSTILE_NUMBERS:
            for field in ["fref", "fout", "ref-tone"]:
                with self.subTest(**{field: number}):
                    options = {"fref": "300", field: number}
                    _, expected, errors = native("corvane", "--print",
                                                 *corvane_words(options), "--format", "json")
                    run = DRIVER.execute_script(
                        "return beaconTools.corvaneRun(arguments[0], 'json')", options)
                    self.assertEqual(run["output"].encode(), expected)
                    self.assertEqual(run["errors"], errors)
        # Numbers the run reads less than whole ("...x"), which standard
        # error shows in their shortest form: the web build's own to_chars
        # for double against the native library's.
        rng = random.Random(34)
        numbers = ["12345678901234567890", "123456789012345678", "9.999999999999999e20",
                   "1e20", "1.5e16", "0.0001", "1e-5", "123456.7"]
        for k in range(100):
            numbers.append("%.*g" % (rng.randint(1, 17),
                                     rng.uniform(1, 10) * 10 ** rng.randint(-30, 30)))
        for number in numbers:
            options = {"fref": "300", "aux-tone": number + "x"}
            with self.subTest(number=number):
                _, _, errors = native("corvane", "--print", *corvane_words(options))
                run = DRIVER.execute_script(
                    "return beaconTools.corvaneRun(arguments[0], 'listing')", options)
                self.assertEqual(run["errors"], errors)
        with self.assertRaises(Exception):
            DRIVER.execute_script("return beaconTools.corvane({mode: 'Z'}, 'listing')")

    def test_the_address_holds_the_form(self):
        set_corvane_form({"fref": "300", "mode": "PI4"})
        address = DRIVER.current_url
        listing = DRIVER.find_element(By.ID, "Text1").get_property("value")
        self.assertIn("fref=300", address)
        open_page("#" + address.split("#", 1)[1])
        self.assertEqual(DRIVER.find_element(By.ID, "Fref").get_property("value"), "300")
        self.assertEqual(DRIVER.find_element(By.ID, "Text1").get_property("value"), listing)


class Sound(unittest.TestCase):
    def test_the_wav_is_beaconbenchs(self):
        cases = [({"fref": "300", "mode": "PI4"}, "PI4 TEST", True, "ORSEL", "",
                  ["--mode", "pi4", "--sequence", "--cw", "ORSEL"]),
                 ({"fref": "300", "mode": "B"}, "CQ DL0ABC JO62", False, "", "",
                  ["--mode", "jt4", "--submode", "B", "--no-sequence"]),
                 ({"mode": "G", "ref800": True}, "dl0abc jo62", False, "", "-12",
                  ["--mode", "jt4", "--submode", "G", "--ref800", "--no-sequence",
                   "--snr", "-12", "--seed", "7"])]
        for options, message, sequence, cw, snr, words in cases:
            with self.subTest(message=message):
                set_corvane_form(options)
                DRIVER.execute_script(
                    "document.getElementById('sequence').checked = arguments[0]", sequence)
                type_into("message", message)
                type_into("snr", snr)
                type_into("seed", "7" if snr else "")
                type_into("cw", cw).send_keys(Keys.ENTER)
                link = DRIVER.find_element(By.ID, "wav-link")
                got = link_bytes(link)
                with tempfile.TemporaryDirectory() as scratch:
                    status, summary, said = run_native(
                        [os.path.join(ARGS.native, "beaconbench", "beaconbench"), "sound",
                         "--output", "beacon.wav", *words, "--", message], scratch)
                    with open(os.path.join(scratch, "beacon.wav"), "rb") as wav:
                        expected = wav.read()
                self.assertEqual(status, 0)
                # What it says: the line naming what is in the file, and the
                # rest of what beaconbench sound says.
                note = DRIVER.find_element(By.ID, "sound-note").text
                self.assertEqual(note, (summary.decode() + said).strip())
                self.assertEqual(len(got), len(expected))
                self.assertTrue(got == expected, "the WAV files differ")
                self.assertEqual(link.get_attribute("download"), "beacon.wav")
                # The command that makes the same file.
                command = DRIVER.find_element(By.ID, "sound-command").text
                self.assertTrue(command.startswith("beaconbench sound --output beacon.wav " +
                                                   " ".join(words[:2])), command)
                # The player takes the file: Chromium reads its length.
                deadline = time.monotonic() + 30  # only against a hang
                while not DRIVER.execute_script(
                        "return document.getElementById('player').readyState >= 1"):
                    self.assertLess(time.monotonic(), deadline, "the player read no sound")
                    time.sleep(0.05)
                seconds = DRIVER.execute_script(
                    "return document.getElementById('player').duration")
                self.assertAlmostEqual(seconds, (len(expected) - 44) / 2 / 12000, places=2)
                # The waterfall shows the tones: not one colour throughout.
                colours = DRIVER.execute_script(
                    """const c = document.getElementById('waterfall');
                    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
                    const seen = new Set();
                    for (let k = 0; k < d.length; k += 4 * 97) seen.add(d[k] + ',' + d[k + 1]);
                    return seen.size;""")
                self.assertGreater(colours, 10)

    def test_a_message_the_mode_cannot_send(self):
        set_corvane_form({"mode": "A"})
        type_into("message", "DL0ABC ~")
        DRIVER.find_element(By.CSS_SELECTOR, "#sound-form button").send_keys(Keys.ENTER)
        note = DRIVER.find_element(By.ID, "sound-note")
        self.assertIn("failure", note.get_attribute("class"))
        self.assertTrue(DRIVER.find_element(By.ID, "sound-result").get_attribute("hidden"))


class Page(unittest.TestCase):
    def test_no_request_leaves_the_folder(self):
        open_page()
        urls = DRIVER.execute_script(
            "return performance.getEntriesByType('resource').map((e) => e.name)")
        for url in urls:
            self.assertTrue(url.startswith(("file:", "data:", "blob:")), url)

    def test_a_browser_without_webassembly_is_told(self):
        global DRIVER
        DRIVER.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                               {"source": "delete window.WebAssembly;"})
        try:
            DRIVER.get(page_url())
            loading = DRIVER.find_element(By.ID, "loading")
            deadline = time.monotonic() + 30  # only against a hang
            while "could not start" not in loading.text:
                self.assertLess(time.monotonic(), deadline, loading.text)
                time.sleep(0.05)
        finally:
            # A fresh browser for the tests after this one.
            DRIVER.quit()
            DRIVER = start_browser()
            DRIVER.set_script_timeout(60)

    def test_size(self):
        total = sum(os.path.getsize(os.path.join(ARGS.page, name))
                    for name in ["index.html", "page.js", "page.css", "beacon_tools.js"])
        print("\npage size: %d bytes (%.2f MiB)" % (total, total / 2**20), file=sys.stderr)
        self.assertLess(total, 2 * 2**20)

    def test_every_field_is_labelled(self):
        open_page()
        unlabelled = DRIVER.execute_script(
            """return [...document.querySelectorAll('input, select, textarea, output')]
               .filter((e) => e.labels.length === 0 && !e.getAttribute('aria-label'))
               .map((e) => e.id);""")
        self.assertEqual(unlabelled, [])
        nameless = DRIVER.execute_script(
            """return [...document.querySelectorAll('button, a[href]')]
               .filter((e) => !(e.textContent.trim() || e.getAttribute('aria-label')))
               .map((e) => e.outerHTML);""")
        self.assertEqual(nameless, [])

    def test_every_action_by_keyboard(self):
        """Tab reaches every control in the page's order, and Enter in
        talvor's field encodes."""
        open_page()
        wanted = DRIVER.execute_script(
            """return [...document.querySelectorAll(
                 'input, select, textarea, button, a[href], summary')]
               .filter((e) => e.offsetParent !== null && e.tabIndex >= 0).length;""")
        body = DRIVER.find_element(By.TAG_NAME, "body")
        body.click()
        reached = set()
        for _ in range(wanted + 5):
            DRIVER.switch_to.active_element.send_keys(Keys.TAB)
            reached.add(DRIVER.execute_script(
                "const e = document.activeElement; return e.id || e.outerHTML.slice(0, 80)"))
        for control in ["message", "talvor-mode", "Fout", "Ref800", "Config", "Command1",
                        "cw", "sequence"]:
            self.assertIn(control, reached)
        type_into("message", "PI4 TEST").send_keys(Keys.ENTER)
        self.assertIn("'PI4 TEST'", DRIVER.find_element(By.ID, "talvor-stages").text)
        # Alt and a caption's underlined letter, as in the window: the
        # label's field, the check box, Calculate.
        for letter, control in [("m", "Mult"), ("n", "Config"), ("0", "Ref800"),
                                ("c", "Command1")]:
            with self.subTest(key=letter):
                DRIVER.find_element(By.ID, "message").click()
                ActionChains(DRIVER).key_down(Keys.ALT).send_keys(letter).key_up(
                    Keys.ALT).perform()
                self.assertEqual(DRIVER.switch_to.active_element.get_attribute("id"),
                                 control)

    def test_fits_a_phone(self):
        DRIVER.set_window_size(400, 900)
        try:
            set_corvane_form({"fref": "300"})
            widths = DRIVER.execute_script(
                "return [document.documentElement.scrollWidth, "
                "document.documentElement.clientWidth]")
            self.assertLessEqual(widths[0], widths[1])
        finally:
            DRIVER.set_window_size(1200, 900)

    def test_contrast_in_both_schemes(self):
        for scheme in ["light", "dark"]:
            with self.subTest(scheme=scheme):
                DRIVER.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                    "features": [{"name": "prefers-color-scheme", "value": scheme}]})
                set_corvane_form({"fout": "2320,1"})
                type_into("message", "K1ABC/P JO62").send_keys(Keys.ENTER)
                low = DRIVER.execute_script(CONTRAST_SCRIPT)
                self.assertEqual(low, [])
                if ARGS.shots:
                    os.makedirs(ARGS.shots, exist_ok=True)
                    DRIVER.set_window_size(1200, DRIVER.execute_script(
                        "return document.body.scrollHeight") + 40)
                    DRIVER.save_screenshot(os.path.join(ARGS.shots, "page-%s.png" % scheme))
                    DRIVER.set_window_size(1200, 900)
        DRIVER.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})

    def test_timing(self):
        """Measured and printed only: the figures depend on the machine."""
        loads = sorted(open_page() for _ in range(5))
        times = DRIVER.execute_script(
            """const t = (f) => { const s = performance.now(); for (let k = 0; k < 20; ++k) f();
                                 return (performance.now() - s) / 20; };
            return [t(() => beaconTools.talvor('PI4 TEST', {format: 'json'})),
                    t(() => beaconTools.talvor('CQ DL0ABC JO62', {mode: 'jt4', format: 'c'})),
                    t(() => beaconTools.corvane({fref: '300'}, 'listing')),
                    t(() => document.querySelector('#corvane-form button').click()),
                    t(() => beaconTools.soundRun(['--mode', 'pi4', '--cw', 'ORSEL', '--',
                                                  'PI4', 'TEST']))];""")
        print("\nload to ready: median %.0f ms (of 5, %.0f to %.0f); talvor PI4 %.2f ms, "
              "JT4 %.2f ms; corvane --print %.2f ms; Calculate with every file %.2f ms; "
              "a minute's sound %.0f ms" % (loads[2], loads[0], loads[-1], *times),
              file=sys.stderr)


# The texts whose contrast with their background is below 4.5:1 (WCAG AA
# for normal text), each as "text: ratio".
CONTRAST_SCRIPT = """
const rgb = (c) => c.match(/[\\d.]+/g).map(Number);
const lum = ([r, g, b]) => [r, g, b].map((v) => { v /= 255;
  return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; })
  .reduce((s, v, k) => s + v * [0.2126, 0.7152, 0.0722][k], 0);
const background = (e) => { for (; e; e = e.parentElement) {
  const c = rgb(getComputedStyle(e).backgroundColor);
  if (c.length < 4 || c[3] > 0) return c.slice(0, 3); }
  return [255, 255, 255]; };
const low = [];
const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
for (let n = walker.nextNode(); n; n = walker.nextNode()) {
  const e = n.parentElement;
  if (!n.textContent.trim() || !e.offsetParent || e.closest('.visually-hidden')) continue;
  const a = lum(rgb(getComputedStyle(e).color)), b = lum(background(e));
  const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
  if (ratio < 4.5) low.push(n.textContent.trim().slice(0, 30) + ': ' + ratio.toFixed(2));
}
for (const e of document.querySelectorAll('input, select, textarea')) {
  const a = lum(rgb(getComputedStyle(e).color)), b = lum(background(e));
  const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
  if (ratio < 4.5) low.push(e.id + ': ' + ratio.toFixed(2));
}
return low;
"""


def main():
    global ARGS, DRIVER
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--shots", help="save a screenshot of each colour scheme here")
    ARGS, rest = parser.parse_known_args()
    ARGS.page = os.path.abspath(ARGS.page)
    ARGS.native = os.path.abspath(ARGS.native)
    DRIVER = start_browser()
    DRIVER.set_script_timeout(60)
    try:
        program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
    finally:
        DRIVER.quit()
    sys.exit(0 if program.result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
