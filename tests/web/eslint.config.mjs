// ESLint over every script of ours: the pages' scripts, the maker page's worker, and the Node
// programs that drive the pages. The recommended rules only: they find faults (names never
// declared, unreachable code, duplicate keys, assignments that were meant as comparisons), not
// style. scripts/lint.sh runs it from the checkout over every .js and .mjs file git knows.
import js from '@eslint/js';
import globals from 'globals';

// Each of the maker page's scripts and the one name it declares for the others.
const makerScripts = {
  'maker_zip.js': 'MakerZip',
  'maker_kit.js': 'MakerKit',
  'maker_editor.js': 'MakerEditor',
  'maker_show.js': 'MakerShow',
  'maker_store.js': 'MakerStore',
  'maker_page.js': null,
};

export default [
  { ignores: ['build/**', 'third_party/**', '**/node_modules/**'] },
  js.configs.recommended,
  {
    // Classic page scripts: each runs in the page's thread; intro_page.js also builds its
    // worker from one of its own functions' text.
    files: ['platform/web/*.js', 'tools/makerpage/*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: { ...globals.browser },
    },
  },
  // The maker page's scripts run as one (make_maker_page.cmake joins them in order), each
  // leaving one name at the top for the others (marked /* exported */ where it is declared): a
  // file may use the others' names, never declare them again.
  ...Object.entries(makerScripts).map(([file, name]) => ({
    files: [`tools/makerpage/${file}`],
    languageOptions: {
      globals: Object.fromEntries(Object.values(makerScripts).filter((other) => other && other !== name)
        .map((other) => [other, 'readonly'])),
    },
  })),
  // The show driver both pages carry (platform/web/show_driver.js, put before their scripts).
  {
    files: ['platform/web/intro_page.js', 'tools/makerpage/maker_show.js'],
    languageOptions: { globals: { introShowDriver: 'readonly', ShowDriver: 'readonly' } },
  },
  {
    files: ['tools/makerpage/kit_worker.js'],
    languageOptions: { globals: { ...globals.worker } },
  },
  {
    // The Node programs that drive the pages in Chromium and measure them; the functions they
    // hand the page to evaluate run there, with the page's names.
    files: ['tests/web/*.mjs', 'bench/*.mjs', 'tests/web/eslint.config.mjs'],
    languageOptions: {
      sourceType: 'module',
      globals: { ...globals.node, ...globals.browser },
    },
  },
];
