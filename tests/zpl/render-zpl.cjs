// Renders every label of a ZPL file to PNG files with an independent renderer:
//   node render-zpl.cjs MODULES_DIR FILE.zpl OUT_PREFIX WIDTH_DOTS HEIGHT_DOTS DPI
// writes OUT_PREFIX-1.png, OUT_PREFIX-2.png, ... and prints how many it wrote.
const path = require("node:path");
const fs = require("node:fs");

async function main() {
  const [modules, file, prefix, width, height, dpi] = process.argv.slice(2);
  if (!dpi) {
    console.error("usage: render-zpl.cjs MODULES_DIR FILE.zpl OUT_PREFIX WIDTH_DOTS HEIGHT_DOTS DPI");
    process.exit(2);
  }
  const { ready } = require(path.join(modules, "zpl-renderer-js"));
  const { api } = await ready;
  const dpmm = Math.round(Number(dpi) / 25.4);
  const zpl = fs.readFileSync(file, "latin1");
  const labels = await api.zplToBase64MultipleAsync(zpl, Number(width) / dpmm, Number(height) / dpmm, dpmm);
  labels.forEach((png, i) => fs.writeFileSync(`${prefix}-${i + 1}.png`, Buffer.from(png, "base64")));
  console.log(labels.length);
  process.exit(0);
}
main().catch((e) => {
  console.error(String(e && e.message ? e.message : e));
  process.exit(1);
});
