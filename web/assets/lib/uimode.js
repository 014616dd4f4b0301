// The Simple / Advanced / Expert detail mode of a tool page. The mode is remembered per tool in
// "corvane-uimode"; a link may ask for one with ?mode=…; a first visit starts from the quick
// view the user picked for the kind of grower they are.

export const UIMODE_KEY = 'corvane-uimode';
export const TOOLPREFS_KEY = 'corvane-toolprefs';
export const MODES = Object.freeze(['simple', 'advanced', 'expert']);
const SIMPLE_VIEWS = Object.freeze(['homeowner', 'gardener', 'lawndad', 'landscaper']);

function parseJson(text) {
  if (typeof text !== 'string') return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

const isMap = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

/** The stored map from tool key to mode; anything unreadable counts as empty. */
export function parseModes(text) {
  const map = parseJson(text);
  return isMap(map) ? map : {};
}

/**
 * The mode a page starts in.
 * @param {{param?: string|null, stored?: string|null, toolprefs?: string|null, toolKey: string, hasExpert: boolean}} input
 *   param: the address's `mode`; stored: the text of "corvane-uimode"; toolprefs: the text of
 *   "corvane-toolprefs".
 */
export function initialMode({ param = null, stored = null, toolprefs = null, toolKey, hasExpert }) {
  const valid = (mode) => mode === 'simple' || mode === 'advanced' || (hasExpert && mode === 'expert');
  if (valid(param)) return param;
  const remembered = parseModes(stored)[toolKey];
  if (valid(remembered)) return remembered;
  const prefs = parseJson(toolprefs);
  return isMap(prefs) && SIMPLE_VIEWS.includes(prefs.quickView) ? 'simple' : 'advanced';
}

/** The stored map text after choosing `mode` for `toolKey`. */
export function withMode(storedText, toolKey, mode) {
  return JSON.stringify({ ...parseModes(storedText), [toolKey]: mode });
}

function read(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/**
 * Wire a tool's mode switch: a segmented control whose buttons carry `data-uimode`.
 * @param {string} toolKey
 * @param {string} segId
 * @param {(mode: string, initial: boolean) => void} [onChange]  runs once at start (initial
 *   true) and after each change by the user
 * @returns {() => string} the current mode
 */
export function setupUiMode(toolKey, segId, onChange) {
  const seg = document.getElementById(segId);
  const buttons = seg ? Array.from(seg.querySelectorAll('[data-uimode]')) : [];
  const hasExpert = buttons.some((b) => b.getAttribute('data-uimode') === 'expert');
  let mode = initialMode({
    param: new URLSearchParams(location.search).get('mode'),
    stored: read(UIMODE_KEY),
    toolprefs: read(TOOLPREFS_KEY),
    toolKey,
    hasExpert,
  });

  const apply = () => {
    document.body.classList.toggle('ui-simple', mode === 'simple');
    document.body.classList.toggle('ui-expert', mode === 'expert');
    for (const b of buttons) {
      const on = b.getAttribute('data-uimode') === mode;
      b.classList.toggle('active', on);
      b.setAttribute('aria-pressed', String(on));
    }
  };

  for (const b of buttons) {
    b.addEventListener('click', () => {
      const next = b.getAttribute('data-uimode');
      if (next === mode || !MODES.includes(next)) return;
      mode = next;
      try {
        localStorage.setItem(UIMODE_KEY, withMode(read(UIMODE_KEY), toolKey, mode));
      } catch {
        // not remembered; the page still switches
      }
      apply();
      if (onChange) onChange(mode, false);
    });
  }
  apply();
  if (onChange) onChange(mode, true);
  return () => mode;
}
