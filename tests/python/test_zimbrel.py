"""The Python module against zimbrel-cli: the same bytes for the same options, its messages,
and the Barcode object. Run by CTest against the installed module (see tests/lib)."""
import os
import subprocess
import tempfile
import threading
import unittest
import warnings

import zimbrel

CLI = os.environ["ZIMBREL_CLI"]
DECODE = os.environ["ZIMBREL_DECODE"]


def cli(style, data, fmt, *options):
    """What zimbrel-cli writes, or (None, its message without the program's name)."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out." + fmt)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        run = subprocess.run([CLI, "--style=" + style, *options, "-o", out, "--", data], env=env,
                             capture_output=True, check=False)
        if run.returncode != 0:
            return None, run.stderr.decode().removeprefix("zimbrel-cli: ").rstrip("\n")
        with open(out, "rb") as f:
            return f.read(), None


def reads(picture, suffix=".png"):
    with tempfile.NamedTemporaryFile(suffix=suffix) as f:
        f.write(picture)
        f.flush()
        return subprocess.run([DECODE, f.name], capture_output=True, text=True, check=False).stdout.strip()


class RenderTest(unittest.TestCase):
    def test_same_bytes_as_the_command_line(self):
        cases = [
            # style, data, format, keyword options, the same on the command line
            ("ean13", "012345678905", "png", {}, []),
            ("ean13", "012345678905", "png", {"density": 2, "no_text": True}, ["--density=2", "--no-text"]),
            ("ean13", b"4006381333931", "bmp", {"rotation": 90, "addon": "12"}, ["--rotation=90", "--addon=12"]),
            ("code128", "Größe 42", "svg", {"font": "Liberation Sans", "font_size": 11},
             ["--font=Liberation Sans", "--font-size=11"]),
            ("code39", "PY-3", "png", {"bar_color": "1A237E", "bg_color": "FFF8E1", "height": 7.5, "no_check": False},
             ["--bar-color=1A237E", "--bg-color=FFF8E1", "--height=7.5"]),
            ("ean8", "1234567", "zpl", {"dpi": 300}, ["--dpi=300"]),
        ]
        for style, data, fmt, options, cli_options in cases:
            with self.subTest(style=style, data=data, format=fmt):
                text = data.decode("latin-1") if isinstance(data, bytes) else data
                expected, message = cli(style, text, fmt, *cli_options)
                self.assertIsNone(message)
                self.assertEqual(zimbrel.render(style, data, fmt, **options), expected)

    def test_reads_back(self):
        png = zimbrel.render("ean13", "400638133393", density=2)
        self.assertEqual(reads(png), "EAN-13:4006381333931")
        self.assertEqual(reads(zimbrel.render("code128", b"Bytes\xe9", "bmp"), ".bmp"), "Code128:Bytes\u00e9")

    def test_errors_carry_the_command_lines_message(self):
        cases = [
            ("qr", "1", {}, []),
            ("ean13", "012345678905", {"density": 0}, ["--density=0"]),
            ("ean13", "012345678905", {"colour": "red"}, ["--colour=red"]),
            ("ean13", "01234567890A", {}, []),
            ("ean13", "40063813339€", {}, []),
            ("code39", "A", {"addon": "12"}, ["--addon=12"]),
        ]
        for style, data, options, cli_options in cases:
            with self.subTest(style=style, data=data, options=options):
                _, message = cli(style, data, "png", *cli_options)
                with self.assertRaises(zimbrel.Error) as raised:
                    zimbrel.render(style, data, **options)
                self.assertEqual(str(raised.exception), message)
        self.assertTrue(issubclass(zimbrel.Error, ValueError))
        with self.assertRaisesRegex(zimbrel.Error, r"^--output does not go with rendering into memory$"):
            zimbrel.render("ean13", "012345678905", output="x.png")
        with self.assertRaisesRegex(zimbrel.Error, r'^--format must be bmp, png, svg, pdf or zpl, not "gif"'):
            zimbrel.render("ean13", "012345678905", "gif")
        with self.assertRaises(TypeError):
            zimbrel.render("ean13", 12345678905)

    def test_warnings(self):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            self.assertTrue(zimbrel.render("gs1-128", "(10)ABC123").startswith(b"\x89PNG"))
        self.assertEqual(len(caught), 1)
        self.assertIn("(10)", str(caught[0].message))

    def test_threads_draw_side_by_side(self):
        expected = zimbrel.render("code128", "thread", "png")
        results = []

        def work():
            results.extend(zimbrel.render("code128", "thread", "png") for _ in range(20))

        threads = [threading.Thread(target=work) for _ in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(results, [expected] * 80)


class BarcodeTest(unittest.TestCase):
    def test_properties_draw_as_the_same_options(self):
        b = zimbrel.Barcode("ean13", "012345678905", density=2)
        b.show_text = False
        b.rotation = 90
        b.add_on = "12"
        b.bar_color = "203040"
        b.font = "Liberation Sans"
        expected, _ = cli("ean13", "012345678905", "png", "--density=2", "--no-text", "--rotation=90", "--addon=12",
                          "--bar-color=203040", "--font=Liberation Sans")
        self.assertEqual(b.png(), expected)
        self.assertEqual(b._repr_png_(), expected)
        b.rotation = 0
        svg, _ = cli("ean13", "012345678905", "svg", "--density=2", "--no-text", "--addon=12", "--bar-color=203040",
                     "--font=Liberation Sans")
        self.assertEqual(b.svg(), svg)
        self.assertEqual(repr(b), "Barcode('ean13', '012345678905')")

    def test_defaults_are_the_command_lines(self):
        b = zimbrel.Barcode("code39", "DEFAULTS")
        self.assertEqual((b.density, b.height, b.rotation, b.show_text, b.check, b.font, b.add_on),
                         (1, 20.0, 0, True, True, None, ""))
        self.assertEqual(b.png(), cli("code39", "DEFAULTS", "png")[0])
        b.check = False
        b.text = b"NO CHECK"
        self.assertEqual(b.bmp(), cli("code39", "NO CHECK", "bmp", "--no-check")[0])

    def test_bad_values_raise_when_drawn(self):
        b = zimbrel.Barcode("ean13", "012345678905", rotation=45)
        with self.assertRaisesRegex(zimbrel.Error, r'^--rotation must be 0, 90, 180 or 270, not "45"'):
            b.png()
        with self.assertRaises(TypeError):
            b.text = 42


if __name__ == "__main__":
    unittest.main()
