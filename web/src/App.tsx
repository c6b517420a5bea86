import { RouterProvider, type AnyRouter } from "@tanstack/react-router";
import { useEffect } from "react";
import { ToastAreas } from "@/components/layout/ToastAreas";
import { useHostDir } from "@/components/layout/useHostDir";
import { router } from "@/routes";
import { refreshDashboard } from "@/routes/dashboard-loads";
import { DatabaseProvider } from "@/shared";
import { resumeBackupJobs } from "@/features/pengaturan";

/** The web view's own context menu never opens; menus drawn by components still do. */
function useNoContextMenu() {
  useEffect(() => {
    const cancel = (event: Event) => event.preventDefault();
    document.addEventListener("contextmenu", cancel);
    return () => document.removeEventListener("contextmenu", cancel);
  }, []);
}

/**
 * When the window comes back (focus, restore), the dashboard's counters and photo are read
 * afresh. The route itself is not reloaded, so open screens keep their state; only a location
 * that failed to load (its error panel shows) is loaded again.
 */
export function useRefreshOnReturn(target: AnyRouter = router) {
  useEffect(() => {
    const refresh = () => {
      if (document.visibilityState === "hidden") return;
      if (target.state.matches.some((match) => match.status === "error")) void target.invalidate();
      else if (target.state.location.pathname.toLowerCase().startsWith("/dashboard")) void refreshDashboard();
    };
    window.addEventListener("focus", refresh);
    document.addEventListener("visibilitychange", refresh);
    return () => {
      window.removeEventListener("focus", refresh);
      document.removeEventListener("visibilitychange", refresh);
    };
  }, [target]);
}

/** Jobs the host runs for an earlier page (before a reload or a crash) show here too. */
function useHostJobs() {
  useEffect(() => {
    if (typeof window !== "undefined" && window.__VARNO_IPC__) void resumeBackupJobs();
  }, []);
}

export function App() {
  useHostDir();
  useHostJobs();
  useNoContextMenu();
  useRefreshOnReturn();
  return (
    <DatabaseProvider>
      <RouterProvider router={router} />
      <ToastAreas />
    </DatabaseProvider>
  );
}

export default App;
