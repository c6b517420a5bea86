import { useEffect, useRef } from "react";

const DELAY_MS = 250;
const ENTER_MS = 500;
const HOLD_MS = 5000;
const LEAVE_MS = 500;
const TOTAL_MS = DELAY_MS + ENTER_MS + HOLD_MS + LEAVE_MS;

const hidden = { opacity: 0, transform: "translateY(-20rem) scale(0.5)" };
const shown = { opacity: 1, transform: "translateY(0) scale(1)" };

/** "Tekan ESC untuk keluar kembali": drops into place, stays five seconds, fades. Runs on every mount. */
export function ExitHint() {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const el = box.current;
    if (!el || typeof el.animate !== "function") return;
    const animation = el.animate(
      [
        { ...hidden, offset: 0 },
        { ...hidden, offset: DELAY_MS / TOTAL_MS, easing: "ease-out" },
        { ...shown, offset: (DELAY_MS + ENTER_MS) / TOTAL_MS },
        { ...shown, offset: (DELAY_MS + ENTER_MS + HOLD_MS) / TOTAL_MS },
        { ...shown, opacity: 0, offset: 1 },
      ],
      { duration: TOTAL_MS, fill: "forwards" },
    );
    return () => animation.cancel();
  }, []);
  return (
    <div
      ref={box}
      data-testid="exit-hint"
      className="rounded-[0.5rem] border-2 border-white px-[1rem] py-[0.5rem] text-[1rem] whitespace-nowrap text-cape-300"
      style={{ opacity: 0 }}
    >
      {"Tekan "}
      <span className="font-semibold text-white">ESC</span>
      {" untuk keluar kembali"}
    </div>
  );
}
