// Lays out the pages as the program serves them:
//
//   node scripts/bundle-pages.mjs SOURCE_FOLDER OUTPUT_FOLDER
//
// Each entry script a page names (<script type="module" src="…">) becomes one module with every module it
// imports, so that a page loads its script in one request instead of one request per level of imports;
// the theme table stays the one module of its own (/themes.js) that the bundles import. Every other file
// that is not a module is copied as it is.
import { build } from "esbuild";
import { copyFile, mkdir, readFile, readdir, rm } from "node:fs/promises";
import path from "node:path";
import { pathToFileURL } from "node:url";

const SHARED_MODULES = new Map([["shared/themes.js", "themes.js"]]);
const ENTRY_SCRIPT = /<script\s+type="module"\s+src="([^"]+)"/g;

async function filesBelow(folder, prefix = "") {
  const found = [];
  for (const entry of await readdir(path.join(folder, prefix), { withFileTypes: true })) {
    const relative = path.posix.join(prefix, entry.name);
    if (entry.isDirectory()) found.push(...(await filesBelow(folder, relative)));
    else found.push(relative);
  }
  return found;
}

async function entryScripts(source, files) {
  const entries = new Set();
  for (const file of files.filter((name) => name.endsWith(".html"))) {
    for (const [, address] of (await readFile(path.join(source, file), "utf8")).matchAll(ENTRY_SCRIPT)) {
      entries.add(address.startsWith("/") ? address.slice(1) : path.posix.join(path.posix.dirname(file), address));
    }
  }
  return [...entries];
}

// Imports of a shared module stay imports, of the name it is served under.
function keepShared(source) {
  return {
    name: "keep-shared-modules",
    setup(build) {
      build.onResolve({ filter: /\.js$/ }, ({ path: imported, resolveDir, kind }) => {
        if (kind === "entry-point") return undefined;
        const relative = path.relative(source, path.resolve(resolveDir, imported)).split(path.sep).join("/");
        const served = SHARED_MODULES.get(relative);
        return served ? { path: `./${served}`, external: true } : undefined;
      });
    },
  };
}

async function bundle(source, output, entry, served = entry) {
  const result = await build({
    entryPoints: [path.join(source, entry)],
    outfile: path.join(output, served),
    absWorkingDir: source,
    bundle: true,
    format: "esm",
    charset: "utf8",
    legalComments: "none",
    logLevel: "silent",
    plugins: [keepShared(source)],
  });
  for (const warning of result.warnings) console.warn(`${entry}: ${warning.text}`);
}

export async function layOutPages(source, output) {
  const files = await filesBelow(source);
  const entries = await entryScripts(source, files);
  await rm(output, { recursive: true, force: true });
  await mkdir(output, { recursive: true });
  for (const entry of entries) await bundle(source, output, entry);
  for (const [module, served] of SHARED_MODULES) await bundle(source, output, module, served);
  for (const file of files.filter((name) => !name.endsWith(".js"))) {
    await mkdir(path.dirname(path.join(output, file)), { recursive: true });
    await copyFile(path.join(source, file), path.join(output, file));
  }
}

if (process.argv[1] && import.meta.url === pathToFileURL(path.resolve(process.argv[1])).href) {
  const [source, output] = process.argv.slice(2);
  if (!source || !output) {
    console.error("usage: node scripts/bundle-pages.mjs SOURCE_FOLDER OUTPUT_FOLDER");
    process.exit(2);
  }
  try {
    await layOutPages(path.resolve(source), path.resolve(output));
  } catch (error) {
    console.error(`laying out the pages failed: ${error.message}`);
    process.exit(1);
  }
}
