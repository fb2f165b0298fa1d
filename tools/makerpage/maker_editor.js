// maker_editor.js -- the release file's editor: a plain text area with a gutter of line numbers
// beside it, each line with a problem marked in the gutter and behind its text (errors red,
// warnings amber, notes grey), and the list of problems under it, each taking the cursor to its
// line. Lines do not wrap, so line N is always N line-heights down.
/* exported MakerEditor */
const MakerEditor = (() => {
  const KINDS = ['error', 'warning', 'note'];
  const kindOf = (problem) => (problem.error ? 'error' : problem.note ? 'note' : 'warning');

  function create({ textarea, gutter, marks, list, onChange }) {
    let problems = [];
    let lineHeight = 18;

    function measure() {
      lineHeight = parseFloat(getComputedStyle(textarea).lineHeight) || 18;
    }

    function lineCount() {
      let count = 1;
      const text = textarea.value;
      for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) ++count;
      return count;
    }

    // The worst problem of each line: error over warning over note.
    function worstByLine() {
      const worst = new Map();
      for (const problem of problems) {
        const line = Math.max(1, problem.line);
        const kind = kindOf(problem);
        const known = worst.get(line);
        if (!known || KINDS.indexOf(kind) < KINDS.indexOf(known.kind)) worst.set(line, { kind, messages: [] });
        worst.get(line).messages.push(problem.message);
      }
      return worst;
    }

    function drawGutter() {
      const worst = worstByLine();
      const count = Math.max(lineCount(), ...worst.keys());
      const rows = [];
      for (let line = 1; line <= count; ++line) {
        const mark = worst.get(line);
        const row = document.createElement('div');
        row.className = 'gutter-line' + (mark ? ' marked ' + mark.kind : '');
        row.dataset.line = line;
        row.textContent = line;
        if (mark) row.title = mark.messages.join('\n');
        rows.push(row);
      }
      gutter.replaceChildren(...rows);
      const bars = [...worst].map(([line, mark]) => {
        const bar = document.createElement('div');
        bar.className = 'line-mark ' + mark.kind;
        bar.dataset.line = line;
        bar.style.top = (line - 1) * lineHeight + 'px';
        bar.style.height = lineHeight + 'px';
        return bar;
      });
      marks.replaceChildren(...bars);
      follow();
    }

    // The gutter and the marks scroll with the text.
    function follow() {
      const shift = `translateY(${-textarea.scrollTop}px)`;
      gutter.style.transform = shift;
      marks.style.transform = `translate(${-textarea.scrollLeft}px, ${-textarea.scrollTop}px)`;
    }

    function goToLine(line) {
      const text = textarea.value;
      let start = 0;
      for (let n = 1; n < line && start >= 0; ++n) {
        start = text.indexOf('\n', start);
        if (start >= 0) ++start;
      }
      if (start < 0) start = text.length;
      const end = text.indexOf('\n', start);
      textarea.focus();
      textarea.setSelectionRange(start, end < 0 ? text.length : end);
      textarea.scrollTop = Math.max(0, (line - 3) * lineHeight);
      follow();
    }

    function drawList() {
      const items = problems.map((problem) => {
        const item = document.createElement('li');
        const kind = kindOf(problem);
        item.className = kind;
        const where = document.createElement('span');
        where.className = 'where';
        where.textContent = problem.line > 0 ? `line ${problem.line}` : 'file';
        const what = document.createElement('span');
        what.className = 'kind';
        what.textContent = kind;
        item.append(where, what, document.createTextNode(problem.message));
        if (problem.line > 0) item.addEventListener('click', () => goToLine(problem.line));
        return item;
      });
      list.replaceChildren(...items);
    }

    textarea.addEventListener('scroll', follow);
    textarea.addEventListener('input', () => {
      drawGutter();
      onChange();
    });
    // A tab types spaces (the release file has no use for tab characters); Escape leaves the
    // editor to the keyboard's next stop.
    textarea.addEventListener('keydown', (event) => {
      if (event.key === 'Tab' && !event.shiftKey && !event.ctrlKey && !event.altKey) {
        event.preventDefault();
        document.execCommand('insertText', false, '  ');
      }
    });
    measure();
    drawGutter();

    return {
      get text() {
        return textarea.value;
      },
      // Replaces the whole text (a loaded release). With `edit`, only the part that differs is
      // typed over, as the user would: the cursor stays there and one undo takes it back.
      setText(text, { edit = false } = {}) {
        if (edit) {
          const old = textarea.value;
          let start = 0, end = 0;
          while (start < old.length && start < text.length && old[start] === text[start]) ++start;
          while (end < old.length - start && end < text.length - start &&
                 old[old.length - 1 - end] === text[text.length - 1 - end]) ++end;
          textarea.focus();
          textarea.setSelectionRange(start, old.length - end);
          // The input event that follows redraws and reports the change.
          if (document.execCommand('insertText', false, text.slice(start, text.length - end))) return;
        }
        textarea.value = text;
        textarea.scrollTop = 0;
        drawGutter();
        onChange();
      },
      setProblems(next) {
        problems = next;
        drawGutter();
        drawList();
      },
      get problems() {
        return problems;
      },
      goToLine,
    };
  }

  return { create, kindOf };
})();
